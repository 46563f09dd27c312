// The floor's object: IDispatch whose Invoke returns at once. In a translation unit of its own,
// so that the benchmark's calls of it stay real virtual calls.
#include "bench/com/bare_host.h"
#include "component/com/com_object.h"

namespace combench {

namespace {

class EmptyMethod final : public com::RefCounted<EmptyMethod, IDispatch> {
  public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/,
                                          ITypeInfo** info) override {
        *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT count,
                                            LCID /*lcid*/, DISPID* ids) override {
        for (UINT i = 0; i < count; ++i) {
            ids[i] = 1;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID /*id*/, REFIID /*iid*/, LCID /*lcid*/, WORD /*flags*/,
                                     DISPPARAMS* /*params*/, VARIANT* /*result*/,
                                     EXCEPINFO* /*info*/, UINT* /*argError*/) override {
        return S_OK;
    }
};

} // namespace

IDispatch* newEmptyMethod() {
    return com::create<EmptyMethod>();
}

} // namespace combench
