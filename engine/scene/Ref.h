#pragma once
#include <memory>
#include <type_traits>

namespace playset {

class Object;

// Shared liveness record of an engine object. It outlives the object, so references can ask.
struct Life {
    Object* object = nullptr;  // cleared the moment the object is destroyed
};

// Base of everything a Ref can point to: nodes and components.
class Object {
public:
    Object() : life_(std::make_shared<Life>(Life{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->object = nullptr; }

    bool isDestroyed() const { return life_->object == nullptr; }
    const std::shared_ptr<Life>& life() const { return life_; }

protected:
    friend class Engine;
    void markDestroyed() { life_->object = nullptr; }

private:
    std::shared_ptr<Life> life_;
};

// A checked reference: tests as none once its target is destroyed (not only once it is freed).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            life_ = static_cast<const Object*>(target)->life();
            ptr_ = target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life_(other.lifeRecord()), ptr_(other.rawUnchecked()) {}

    T* get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { life_.reset(); ptr_ = nullptr; }

    // Two references are equal when they name the same live object, or both are none.
    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(get()) == static_cast<const void*>(o.get()); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::shared_ptr<Life>& lifeRecord() const { return life_; }
    T* rawUnchecked() const { return ptr_; }

private:
    std::shared_ptr<Life> life_;
    T* ptr_ = nullptr;
};

// Checked cast: a Ref<Derived> when the target is one, none otherwise.
template <class To, class From>
Ref<To> refCast(const Ref<From>& r) {
    return Ref<To>(dynamic_cast<To*>(r.get()));
}

}  // namespace playset
