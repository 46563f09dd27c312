#include "component/com/typed_dispatch.h"

namespace com {

HRESULT hostTypeInfo(REFGUID libid, REFIID iid, ITypeInfo** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    Ptr<ITypeLib> lib;
    const HRESULT hr = LoadRegTypeLib(libid, 1, 0, LOCALE_NEUTRAL, lib.out());
    return FAILED(hr) ? hr : lib->GetTypeInfoOfGuid(iid, out);
}

} // namespace com
