#pragma once
// Statics that belong to an engine, or to the scene it plays, rather than to the process.
//
//   class ItemMover : public Behaviour {
//   public:
//       static inline PerScene<Ref<ItemMover>> instance;   // none again whenever a scene is replaced
//       static inline PerScene<bool> busy{false};          // back to false with every new scene
//       static inline PerEngine<Event<>> OnReady;          // kept across scenes, new in each engine
//   };
//   void ItemMover::awake() { instance = this; }
//   if (ItemMover::instance) ItemMover::instance->OnTouchBegin(p);
//
// They read and write like the plain statics they replace. The value lives in the engine whose
// code is running (outside the engine's own calls: the newest engine alive), so nothing one scene
// or one engine leaves behind is seen by the next, and nobody ever has to put a static back by
// hand. Per-scene values start again from their initial value when a scene is replaced (after the
// old scene's destroy steps, before the new scene's creation steps); per-engine values last as
// long as their engine. Without any engine, reads give the initial value and writes are dropped.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace playset {

enum class StaticLifetime { Scene, Engine };

// The values of one engine's statics, one slot per static.
class StaticStore {
public:
    template <class T>
    T& get(std::size_t slot, StaticLifetime lifetime, const T& initial) {
        if (slot >= slots_.size()) slots_.resize(slot + 1);
        auto& s = slots_[slot];
        if (!s) s = std::make_unique<Typed<T>>(lifetime, initial);
        return static_cast<Typed<T>&>(*s).value;
    }
    // A scene is being replaced: every per-scene static starts again from its initial value.
    void clearScene();
    void clearAll();

private:
    struct Slot {
        explicit Slot(StaticLifetime l) : lifetime(l) {}
        virtual ~Slot() = default;
        StaticLifetime lifetime;
    };
    template <class T>
    struct Typed : Slot {
        Typed(StaticLifetime l, const T& initial) : Slot(l), value(initial) {}
        T value;
    };
    std::vector<std::unique_ptr<Slot>> slots_;
};

// The store of the engine whose code is running, or of the newest engine; none without an engine.
StaticStore* currentStaticStore();
// A new slot number, the same in every engine (slots are numbered once per process).
std::size_t newStaticSlot();

template <class T, StaticLifetime L>
class Static {
public:
    Static() = default;
    template <class... A>
    explicit Static(A&&... initial) : initial_(std::forward<A>(initial)...) {}
    Static(const Static&) = delete;
    Static& operator=(const Static&) = delete;

    // This engine's (or this scene's) value.
    T& value() const {
        if (StaticStore* store = currentStaticStore()) return store->get(slot(), L, initial_);
        thread_local T scratch = initial_;
        scratch = initial_;
        return scratch;
    }
    operator const T&() const { return value(); }

    template <class U>
        requires std::is_assignable_v<T&, U&&>
    Static& operator=(U&& v) {
        value() = std::forward<U>(v);
        return *this;
    }
    // Back to the initial value (for a reference: none).
    void reset() { value() = initial_; }

    // instance->member: through a reference (Ref) to its object, otherwise to the value itself.
    decltype(auto) operator->() const {
        if constexpr (requires(T& t) { t.operator->(); }) return value();
        else return &value();
    }
    explicit operator bool() const
        requires(!std::is_convertible_v<T, bool> && std::is_constructible_v<bool, const T&>)
    {
        return static_cast<bool>(value());
    }
    auto get() const
        requires requires(const T& t) { t.get(); }
    {
        return value().get();
    }
    template <class U>
        requires requires(const T& t, const U& u) { { t == u } -> std::convertible_to<bool>; }
    bool operator==(const U& other) const {
        return value() == other;
    }

    // Events: subscribe, unsubscribe and raise reach this engine's event.
    template <class... A>
        requires requires(T& t, A&&... a) { t.subscribe(std::forward<A>(a)...); }
    decltype(auto) subscribe(A&&... a) const {
        return value().subscribe(std::forward<A>(a)...);
    }
    template <class... A>
        requires requires(T& t, A&&... a) { t.unsubscribe(std::forward<A>(a)...); }
    decltype(auto) unsubscribe(A&&... a) const {
        return value().unsubscribe(std::forward<A>(a)...);
    }
    template <class... A>
        requires requires(T& t, A&&... a) { t.raise(std::forward<A>(a)...); }
    decltype(auto) raise(A&&... a) const {
        return value().raise(std::forward<A>(a)...);
    }
    std::size_t subscriberCount() const
        requires requires(const T& t) { t.subscriberCount(); }
    {
        return value().subscriberCount();
    }

private:
    std::size_t slot() const {
        std::size_t s = slot_.load(std::memory_order_acquire);
        if (s == 0) {
            const std::size_t fresh = newStaticSlot() + 1;
            s = slot_.compare_exchange_strong(s, fresh, std::memory_order_acq_rel) ? fresh : s;
        }
        return s - 1;
    }

    T initial_{};
    mutable std::atomic<std::size_t> slot_{0};  // slot + 1; 0 until first used
};

// A static of the scene being played: singletons of a play scene, locks that scene's objects take.
template <class T>
using PerScene = Static<T, StaticLifetime::Scene>;
// A static of the engine (the game's process): values and events kept across scene loads.
template <class T>
using PerEngine = Static<T, StaticLifetime::Engine>;

}  // namespace playset
