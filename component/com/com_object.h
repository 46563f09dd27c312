// The component's small reference-counting helper for COM objects: one count per object,
// QueryInterface answered from the interface list the class declares, and the module's object
// count kept for DllCanUnloadNow.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>

#include "component/com/module.h"

namespace com {

// Derived answers QueryInterface through `void* interfaceFor(REFIID)`, returning the base
// that carries the interface or nullptr. Every object keeps the module loaded, except class
// factories (`static constexpr bool kKeepsModule = false;`), which hold it through LockServer.
template <class Derived, class... Bases> class Object : public Bases... {
  public:
    Object() noexcept {
        if (keepsModule()) {
            module::objectCreated();
        }
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        if (keepsModule()) {
            module::objectDestroyed();
        }
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = static_cast<Derived*>(this)->interfaceFor(iid);
        if (*out == nullptr) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

  private:
    static constexpr bool keepsModule() {
        if constexpr (requires { Derived::kKeepsModule; }) {
            return Derived::kKeepsModule;
        } else {
            return true;
        }
    }
    std::atomic<ULONG> refs_{1};
};

// Makes a COM object holding its first reference, which the caller owns.
template <class T, class... A> T* create(A&&... args) {
    return new T(std::forward<A>(args)...);
}

// An owning pointer to a COM interface.
template <class T> class Ptr {
  public:
    Ptr() noexcept = default;
    explicit Ptr(T* adopt) noexcept : p_(adopt) {}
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
    static Ptr share(T* p) noexcept {
        if (p != nullptr) {
            p->AddRef();
        }
        return Ptr(p);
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
