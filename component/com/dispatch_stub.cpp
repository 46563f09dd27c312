#include "component/com/dispatch_stub.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "component/com/collection_dispatch.h"
#include "component/com/com_object.h"
#include "component/com/foreign.h"
#include "dd/common/collection.h"
#include "host/shared.h"

namespace com {

// Asked of an IDispatch to learn whether it is a dispatch wrapper; the list of this module's
// live wrappers then tells whether it is one of ours (the host process may hold others).
const GUID kIidNativeWrapper = __uuidof(NativeWrapper);

namespace {

class EnumVariant final : public RefCounted<EnumVariant, IEnumVARIANT> {
  public:
    explicit EnumVariant(std::vector<host::Variant> items) : items_(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (count > 1 && fetched == nullptr) {
            return E_INVALIDARG; // the caller could not learn how many it got
        }
        ULONG done = 0;
        const HRESULT hr = guarded(L"IEnumVARIANT", IID_IEnumVARIANT, [&] {
            for (; done < count && next_ + done < items_.size(); ++done) {
                toVariant(items_[next_ + done], out[done]);
            }
        });
        if (FAILED(hr)) {
            // Nothing is handed over: the entries filled so far are cleared, the position
            // stays where it was.
            for (ULONG i = 0; i < done; ++i) {
                VariantClear(&out[i]);
            }
            done = 0;
        }
        next_ += done;
        if (fetched != nullptr) {
            *fetched = done;
        }
        return FAILED(hr) ? hr : (done == count ? S_OK : S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        next_ = std::min<std::size_t>(items_.size(), next_ + count);
        return next_ < items_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        return guarded(L"IEnumVARIANT", IID_IEnumVARIANT, [&] {
            auto* copy = create<EnumVariant>(items_);
            copy->next_ = next_;
            *out = copy;
        });
    }

  private:
    std::vector<host::Variant> items_;
    std::size_t next_ = 0;
};

// The dispatch wrappers of this module that are alive. An object that answers the wrappers'
// private interface identifier is taken for one only when it is in this list: any other
// object (a foreign one, or a wrapper of another module in the process) is not trusted.
class LiveStubs {
  public:
    void add(const NativeWrapper* stub) {
        AcquireSRWLockExclusive(&lock_);
        try {
            stubs_.push_back(stub);
        } catch (...) {
            ReleaseSRWLockExclusive(&lock_);
            throw;
        }
        count_.store(stubs_.size(), std::memory_order_release);
        ReleaseSRWLockExclusive(&lock_);
    }
    void remove(const NativeWrapper* stub) noexcept {
        AcquireSRWLockExclusive(&lock_);
        std::erase(stubs_, stub);
        count_.store(stubs_.size(), std::memory_order_release);
        ReleaseSRWLockExclusive(&lock_);
    }
    // Whether any wrapper is alive: while none is, no IDispatch can be one of ours, and asking a
    // foreign object for the wrappers' identifier would be a call into the host for nothing. A
    // wrapper handed to the caller was made before it was handed over, so the count read here
    // includes it.
    bool any() const noexcept { return count_.load(std::memory_order_acquire) != 0; }
    bool contains(const NativeWrapper* candidate) noexcept {
        AcquireSRWLockShared(&lock_);
        const bool found = std::find(stubs_.begin(), stubs_.end(), candidate) != stubs_.end();
        ReleaseSRWLockShared(&lock_);
        return found;
    }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    std::vector<const NativeWrapper*> stubs_;
    std::atomic<std::size_t> count_{0};
};

LiveStubs& liveStubs() {
    static LiveStubs stubs;
    return stubs;
}

} // namespace

// ---- wrappers ----

IDispatch* dispatchFor(const host::Ref<host::Object>& object) {
    if (!object) {
        return nullptr;
    }
    if (auto* foreign = Foreign::of(*object)) {
        IDispatch* d = foreign->dispatch();
        if (d != nullptr) {
            d->AddRef();
        }
        return d;
    }
    if (auto* own = dynamic_cast<dd::Collection*>(object.get())) {
        return newCollectionDispatch(host::Ref<dd::Collection>::share(own));
    }
    return nativeDispatch(object);
}

host::Ref<host::Object> nativeObject(IDispatch* dispatch) {
    if (dispatch == nullptr || !liveStubs().any()) {
        return nullptr;
    }
    void* answer = nullptr;
    if (FAILED(dispatch->QueryInterface(kIidNativeWrapper, &answer)) || answer == nullptr) {
        return nullptr;
    }
    // Whatever answered is a COM interface, so IUnknown::Release is safe on it; it is read as
    // a wrapper only when it is one of this module's live wrappers.
    host::Ref<host::Object> target;
    auto* candidate = static_cast<NativeWrapper*>(static_cast<IDispatch*>(answer));
    if (liveStubs().contains(candidate)) {
        target = candidate->native();
    }
    static_cast<IUnknown*>(answer)->Release();
    return target;
}

void wrapperCreated(NativeWrapper* wrapper) {
    liveStubs().add(wrapper);
}

void wrapperDestroyed(NativeWrapper* wrapper) noexcept {
    liveStubs().remove(wrapper);
}

IEnumVARIANT* newEnumerator(std::vector<host::Variant> items) {
    return create<EnumVariant>(std::move(items));
}

} // namespace com
