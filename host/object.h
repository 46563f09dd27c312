// Base of every host object: intrusive reference counting, interface identity and the
// smart pointer through which the component holds host objects. As with COM objects, an object
// starts with one reference, which whoever made it owns: Ref<T>::adopt takes that reference
// over, Ref<T>::share adds one to a pointer someone else owns.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/error.h"

namespace host {

// A COM-style 128-bit identifier. Interfaces carry their IID, creatable classes their CLSID.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    // As two words: objects answer Interface() by comparing identifiers, many times per call,
    // and a member-wise comparison compares data4 with a call to memcmp.
    friend constexpr bool operator==(const Guid& a, const Guid& b) noexcept {
        using Words = std::array<std::uint64_t, 2>;
        const auto x = std::bit_cast<Words>(a);
        const auto y = std::bit_cast<Words>(b);
        return x[0] == y[0] && x[1] == y[1];
    }
};
static_assert(sizeof(Guid) == 16, "compared as two words");

namespace detail {
consteval std::uint32_t hexDigits(const char* s, int from, int count) {
    std::uint32_t v = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = s[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : throw "not a hexadecimal digit";
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}
} // namespace detail

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
consteval Guid guid(const char (&s)[39]) {
    Guid g;
    g.data1 = detail::hexDigits(s, 1, 8);
    g.data2 = static_cast<std::uint16_t>(detail::hexDigits(s, 10, 4));
    g.data3 = static_cast<std::uint16_t>(detail::hexDigits(s, 15, 4));
    constexpr int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        g.data4[i] = static_cast<std::uint8_t>(detail::hexDigits(s, at[i], 2));
    }
    return g;
}

// Every host interface derives virtually from Object so that one implementation class can
// offer several interfaces (MethodContext and MethodContextEx) with a single count.
class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void AddRef() const noexcept { ++refs_; }
    void Release() const noexcept {
        if (--refs_ == 0) {
            // The static analyser cannot follow a reference count and would report every later
            // use of a shared object as a use after free; it analyses without the delete.
#ifndef __clang_analyzer__
            delete this;
#endif
        }
    }

    // The host class name, used by journals and tools ("Variable", "ItemRef", ...).
    [[nodiscard]] virtual std::string_view TypeName() const noexcept {
        return "Object";
    }

    // The interface with that identifier of a native object, without a new reference, or
    // nullptr. Objects built on Implements<I...> answer it from their list of interfaces, so
    // that query<T> needs no run-time type search; others are found by a C++ cast.
    [[nodiscard]] virtual void* Interface(const Guid& /*iid*/) noexcept {
        return nullptr;
    }

    // Asks for another interface of the same object. Native objects answer through C++ casts
    // (see query<T>); adapters over foreign objects override this to wrap them.
    [[nodiscard]] virtual Object* QueryInterface(const Guid& /*iid*/) noexcept {
        return nullptr;
    }

  private:
    mutable long refs_ = 1;
};

// Base of a native object that implements the interfaces I...: Interface() answers each of
// them by its identifier.
template <class... I> class Implements : public I... {
  public:
    [[nodiscard]] void* Interface(const Guid& iid) noexcept override {
        void* found = nullptr;
        static_cast<void>(((iid == I::kIid && (found = static_cast<I*>(this)) != nullptr) || ...));
        return found;
    }
};

// Owning pointer to a host object. Dereferencing Nothing throws host::Error instead of
// crashing, so a null object from the host fails the member that uses it.
template <class T> class Ref {
  public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(const Ref& o) noexcept : p_(o.p_) { acquire(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
    noexcept : p_(o.get()) { acquire(); }
    ~Ref() { release(); }

    // Takes over the reference `p` carries (a new object's first one, one a call handed over).
    [[nodiscard]] static Ref adopt(T* p) noexcept {
        Ref out;
        out.p_ = p;
        return out;
    }
    // Holds `p` with a reference of its own; whoever handed it over keeps theirs.
    [[nodiscard]] static Ref share(T* p) noexcept {
        Ref out = adopt(p);
        out.acquire();
        return out;
    }

    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    [[nodiscard]] T* get() const noexcept { return p_; }
    T* operator->() const {
        if (p_ == nullptr) {
            throw Error(kPointerError, u"Object variable not set (Nothing)");
        }
        return p_;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

  private:
    void acquire() const noexcept {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    void release() noexcept {
        if (p_ != nullptr) {
            std::exchange(p_, nullptr)->Release();
        }
    }
    T* p_ = nullptr;
};

// Makes a native object and hands out its first reference.
template <class T, class... A> Ref<T> make(A&&... args) {
    return Ref<T>::adopt(new T(std::forward<A>(args)...));
}

// Asks an object for interface T. Nothing stays Nothing; an object that does not offer T
// yields Nothing too, and the caller decides whether that is an error.
template <class T> Ref<T> query(const Ref<Object>& obj) noexcept {
    if (!obj) {
        return nullptr;
    }
    if (void* native = obj->Interface(T::kIid)) {
        return Ref<T>::share(static_cast<T*>(native));
    }
    if (auto* direct = dynamic_cast<T*>(obj.get())) {
        return Ref<T>::share(direct);
    }
    if (auto* other = obj->QueryInterface(T::kIid)) {
        // QueryInterface hands over a reference of its own, as in COM.
        if (auto* offered = dynamic_cast<T*>(other)) {
            return Ref<T>::adopt(offered);
        }
        other->Release();
    }
    return nullptr;
}

// Like query<T>, but an object that does not offer T is an error of the member.
template <class T> Ref<T> require(const Ref<Object>& obj, std::string_view what) {
    if (!obj) {
        throw Error(kPointerError, fromUtf8(what) + u" is Nothing");
    }
    Ref<T> result = query<T>(obj);
    if (!result) {
        throw Error(kNoInterface,
                    fromUtf8(what) + u" does not offer the interface " + fromUtf8(T::kName));
    }
    return result;
}

} // namespace host
