// The component's COM object bases: QueryInterface answered from the list of interfaces a class
// implements, one reference count per object (starting at one, owned by whoever made it) and
// the module's object count kept for DllCanUnloadNow.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "component/com/module.h"

namespace com {

// An interface listed with further identifiers it answers with the same vtable (a class's
// default interface that adds nothing to the interface it derives from, a private identifier).
// Each alias is a GUID, or any identifier type sameId() compares with one.
template <class I, const auto&... Aliases> struct Also {};

namespace detail {

template <class Entry> struct EntryOf {
    using Interface = Entry;
    static bool answers(REFIID iid) noexcept { return iid == __uuidof(Entry); }
};
template <class Id> bool sameId(REFIID iid, const Id& id) noexcept {
    if constexpr (std::is_same_v<std::remove_cv_t<Id>, GUID>) {
        return iid == id;
    } else {
        // The host contract's identifier type: the same four fields by other names.
        return iid.Data1 == id.data1 && iid.Data2 == id.data2 && iid.Data3 == id.data3 &&
               std::equal(id.data4.begin(), id.data4.end(), iid.Data4);
    }
}
template <class I, const auto&... Aliases> struct EntryOf<Also<I, Aliases...>> {
    using Interface = I;
    static bool answers(REFIID iid) noexcept {
        return iid == __uuidof(I) || (sameId(iid, Aliases) || ...);
    }
};

} // namespace detail

// Implements the listed interfaces (each an interface type, or Also<...>) and answers
// QueryInterface from the list: IUnknown with the first, IDispatch with the first that derives
// from it, and each listed identifier with its interface. A class with identifiers known only at
// run time adds `void* moreInterfaces(REFIID)`. Derived supplies AddRef and Release through
// RefCounted or Static below.
template <class Derived, class... Entries>
class Interfaces : public detail::EntryOf<Entries>::Interface... {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = find(iid);
        if (*out == nullptr) {
            return E_NOINTERFACE;
        }
        static_cast<Derived*>(this)->AddRef();
        return S_OK;
    }

  private:
    using First =
        typename detail::EntryOf<std::tuple_element_t<0, std::tuple<Entries...>>>::Interface;

    void* find(REFIID iid) {
        if (iid == IID_IUnknown) {
            return static_cast<IUnknown*>(static_cast<First*>(this));
        }
        void* found = nullptr;
        if (iid == IID_IDispatch) {
            static_cast<void>((
                (std::is_base_of_v<IDispatch, typename detail::EntryOf<Entries>::Interface> &&
                 (found = asDispatch<typename detail::EntryOf<Entries>::Interface>()) != nullptr) ||
                ...));
            return found;
        }
        static_cast<void>(((detail::EntryOf<Entries>::answers(iid) &&
                            (found = static_cast<typename detail::EntryOf<Entries>::Interface*>(
                                 this)) != nullptr) ||
                           ...));
        if constexpr (requires(Derived & d) { d.moreInterfaces(iid); }) {
            if (found == nullptr) {
                found = static_cast<Derived*>(this)->moreInterfaces(iid);
            }
        }
        return found;
    }
    template <class I> void* asDispatch() {
        if constexpr (std::is_base_of_v<IDispatch, I>) {
            return static_cast<IDispatch*>(static_cast<I*>(this));
        } else {
            return nullptr;
        }
    }
};

// An object of the module on the heap: it starts with one reference, which whoever made it owns
// (hand it out with Ptr<T>::adopt or return it as an out-parameter), ends with its last
// Release, and keeps the module loaded while it lives.
template <class Derived, class... Entries>
class RefCounted : public Interfaces<Derived, Entries...> {
  public:
    RefCounted() noexcept { module::objectCreated(); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() { module::objectDestroyed(); }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

  private:
    std::atomic<ULONG> refs_{1};
};

// An object that lives as long as the module (a class factory): references are not counted and
// it does not keep the module loaded, which LockServer does for its clients.
template <class Derived, class... Entries> class Static : public Interfaces<Derived, Entries...> {
  public:
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// Makes a COM object holding its first reference, which the caller owns.
template <class T, class... A> T* create(A&&... args) {
    return new T(std::forward<A>(args)...);
}

// An owning pointer to a COM interface. It takes over a reference with adopt() (what a
// factory, create<T> or an out-parameter gave) and adds one with share().
template <class T> class Ptr {
  public:
    Ptr() noexcept = default;
    Ptr(const Ptr& o) noexcept : p_(o.p_) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ptr() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    static Ptr adopt(T* p) noexcept {
        Ptr out;
        out.p_ = p;
        return out;
    }
    static Ptr share(T* p) noexcept {
        if (p != nullptr) {
            p->AddRef();
        }
        return adopt(p);
    }
    [[nodiscard]] T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T** out() noexcept {
        *this = Ptr();
        return &p_;
    }
    void** outVoid() noexcept { return reinterpret_cast<void**>(out()); }
    [[nodiscard]] T* detach() noexcept { return std::exchange(p_, nullptr); }

  private:
    T* p_ = nullptr;
};

} // namespace com
