#include "component/com/typed_dispatch.h"

#include <array>

namespace com {

namespace {

// The host interfaces' type descriptions, loaded once each. Objects of both classes on any
// thread share them, hence the lock; what is handed out carries its own reference, so letting
// go of the kept ones never pulls one from under a call.
class KeptTypeInfos {
  public:
    HRESULT get(REFGUID libid, REFIID iid, ITypeInfo** out) {
        AcquireSRWLockExclusive(&lock_);
        const HRESULT hr = find(libid, iid, out);
        ReleaseSRWLockExclusive(&lock_);
        return hr;
    }
    bool has(REFIID iid) noexcept {
        AcquireSRWLockShared(&lock_);
        bool found = false;
        for (const Slot& slot : slots_) {
            found = found || (slot.info != nullptr && slot.iid == iid);
        }
        ReleaseSRWLockShared(&lock_);
        return found;
    }
    void releaseAll() noexcept {
        AcquireSRWLockExclusive(&lock_);
        for (Slot& slot : slots_) {
            if (slot.info != nullptr) {
                slot.info->Release();
                slot = Slot{};
            }
        }
        ReleaseSRWLockExclusive(&lock_);
    }

  private:
    struct Slot {
        GUID iid{};
        ITypeInfo* info = nullptr;
    };

    HRESULT find(REFGUID libid, REFIID iid, ITypeInfo** out) {
        Slot* free = nullptr;
        for (Slot& slot : slots_) {
            if (slot.info != nullptr && slot.iid == iid) {
                slot.info->AddRef();
                *out = slot.info;
                return S_OK;
            }
            if (slot.info == nullptr && free == nullptr) {
                free = &slot;
            }
        }
        Ptr<ITypeLib> lib;
        HRESULT hr = LoadRegTypeLib(libid, 1, 0, LOCALE_NEUTRAL, lib.out());
        if (SUCCEEDED(hr)) {
            hr = lib->GetTypeInfoOfGuid(iid, out);
        }
        if (SUCCEEDED(hr) && free != nullptr) {
            (*out)->AddRef();
            *free = Slot{iid, *out};
        }
        return hr;
    }

    SRWLOCK lock_ = SRWLOCK_INIT;
    std::array<Slot, 2> slots_{}; // one per class; a further one would be loaded per call
};

KeptTypeInfos& kept() {
    static KeptTypeInfos infos;
    return infos;
}

} // namespace

HRESULT hostTypeInfo(REFGUID libid, REFIID iid, ITypeInfo** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    return kept().get(libid, iid, out);
}

HRESULT hostTypeInfoReady(REFGUID libid, REFIID iid) noexcept {
    if (kept().has(iid)) {
        return S_OK;
    }
    Ptr<ITypeInfo> info;
    return hostTypeInfo(libid, iid, info.out());
}

void releaseHostTypeInfos() noexcept {
    kept().releaseAll();
}

} // namespace com
