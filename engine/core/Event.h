#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/scene/Ref.h"

namespace playset {

// Token returned by Event::subscribe; unsubscribing with it removes exactly that entry.
using SubscriptionId = std::uint64_t;

// An ordered list of subscribers. Raising calls each subscriber present when the raise began,
// in subscription order; changes made during a raise take effect for the next raise, except that
// an entry removed during a raise is not called afterwards in that raise.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(handler), true, nullptr, {}});
        entries_.push_back(entry);
        return entry->id;
    }

    // Subscribes a member of an object; `owner` identifies the entry for unsubscribe(owner, member).
    // An engine object (a behaviour) that is destroyed is not called any more, even if it never
    // unsubscribed.
    template <class T>
    SubscriptionId subscribe(T* owner, void (T::*member)(Args...)) {
        SubscriptionId id;
        if constexpr (std::is_base_of_v<Object, T>) {
            id = subscribe([owner, member, life = static_cast<const Object*>(owner)->life()](Args... args) {
                if (life->object) (owner->*member)(args...);
            });
        } else {
            id = subscribe([owner, member](Args... args) { (owner->*member)(args...); });
        }
        entries_.back()->owner = owner;
        entries_.back()->memberKey = memberKey(member);
        return id;
    }

    void unsubscribe(SubscriptionId id) {
        removeFirst([id](const Entry& e) { return e.id == id; });
    }

    template <class T>
    void unsubscribe(T* owner, void (T::*member)(Args...)) {
        auto key = memberKey(member);
        removeFirst([owner, key](const Entry& e) { return e.owner == owner && e.memberKey == key; });
    }

    void raise(Args... args) {
        if (entries_.empty()) return;
        auto snapshot = entries_;  // shared entries: a removal mid-raise marks them dead
        for (auto& entry : snapshot)
            if (entry->live) entry->handler(args...);
    }

    std::size_t subscriberCount() const { return entries_.size(); }
    void clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        bool live;
        const void* owner = nullptr;
        std::vector<unsigned char> memberKey;
    };

    template <class M>
    static std::vector<unsigned char> memberKey(M member) {
        std::vector<unsigned char> key(sizeof(M));
        std::memcpy(key.data(), &member, sizeof(M));
        return key;
    }

    template <class Pred>
    void removeFirst(Pred pred) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (pred(**it)) {
                (*it)->live = false;
                entries_.erase(it);
                return;
            }
        }
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId nextId_ = 1;
};

}  // namespace playset
