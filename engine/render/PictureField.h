#pragma once
#include <type_traits>
#include <utility>

#include "engine/content/Fields.h"

namespace playset {

class Renderer;
void notePictureChanged(Renderer* r);

// A renderer field that sizes what it draws (a sprite's picture, its draw mode). It reads and is
// written like the value it holds, and a write of a new value tells the renderer, so the drawing
// makes the renderer's world box again at once instead of checking every renderer every frame.
template <class T>
class PictureField {
public:
    explicit PictureField(Renderer* owner, T value = T{}) : owner_(owner), value_(std::move(value)) {}
    // A copy is a plain value that belongs to no renderer.
    PictureField(const PictureField& other) : owner_(nullptr), value_(other.value_) {}
    PictureField& operator=(const PictureField& other) { return *this = other.value_; }
    PictureField& operator=(const T& v) {
        if (same(v)) return *this;
        value_ = v;
        if (owner_) notePictureChanged(owner_);
        return *this;
    }
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, PictureField>)
    PictureField& operator=(U&& v) {
        return *this = T(std::forward<U>(v));
    }

    operator const T&() const { return value_; }
    const T& value() const { return value_; }

    // Pointer-like values (a sprite reference) keep their pointer syntax.
    auto operator->() const
        requires requires(const T& t) { t.operator->(); }
    {
        return value_.operator->();
    }
    decltype(auto) operator*() const
        requires requires(const T& t) { *t; }
    {
        return *value_;
    }
    auto get() const
        requires requires(const T& t) { t.get(); }
    {
        return value_.get();
    }
    explicit operator bool() const
        requires(std::is_constructible_v<bool, const T&> && !std::is_same_v<T, bool>)
    {
        return static_cast<bool>(value_);
    }

    friend bool operator==(const PictureField& a, const T& b) { return a.value_ == b; }
    friend bool operator==(const PictureField& a, const PictureField& b) { return a.value_ == b.value_; }

private:
    bool same(const T& v) const {
        if constexpr (requires { value_ == v; }) return value_ == v;
        else return false;
    }
    Renderer* owner_;
    T value_;
};

// Content reads and writes the value; a template copy writes it too, telling the copy's renderer.
template <class T>
struct FieldCodec<PictureField<T>> {
    static void load(const json& j, PictureField<T>& v, LoadContext& ctx) {
        T value = v.value();
        FieldCodec<T>::load(j, value, ctx);
        v = std::move(value);
    }
    static json dump(const PictureField<T>& v, const DumpContext& ctx) { return FieldCodec<T>::dump(v.value(), ctx); }
    static void copy(PictureField<T>& d, const PictureField<T>& s, CopyContext& ctx) {
        T value = d.value();
        FieldCodec<T>::copy(value, s.value(), ctx);
        d = std::move(value);
    }
};

}  // namespace playset
