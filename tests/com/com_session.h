// The process the COM tests run in (under wine64): the component DLL loaded and registered, the
// host's type libraries registered, and the host's creatable classes served by whichever
// substitute host a test binds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "component/com/com_object.h"
#include "substitute/host.h"

namespace comtest {

struct Session {
    HMODULE dll = nullptr;
    std::wstring dllPath;      // as the system reports it
    std::wstring scripts;      // the folder of the script clients (--scripts)
    std::wstring hostTypeLibs; // the folder of the host's type libraries (--host-typelibs)
    HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;
    HRESULT(STDAPICALLTYPE* registerServer)() = nullptr;
    HRESULT(STDAPICALLTYPE* unregisterServer)() = nullptr;
};
const Session& session();

// While alive, CoCreateInstance of a host class makes the object in `host`.
class HostBinding {
  public:
    explicit HostBinding(substitute::Host& host);
    ~HostBinding();
    HostBinding(const HostBinding&) = delete;
    HostBinding& operator=(const HostBinding&) = delete;
};

// A host object as the DLL receives it (AddRef'd IDispatch, nullptr for Nothing).
com::Ptr<IDispatch> toCom(const host::Ref<host::Object>& object);
// The host object behind an IDispatch the DLL returned.
host::Ref<host::Object> fromCom(IDispatch* dispatch);

template <class T> com::Ptr<T> create(const CLSID& clsid, const IID& iid) {
    com::Ptr<T> out;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out.outVoid());
    return out;
}

// The error information the last failing call left: source and description.
std::pair<std::wstring, std::wstring> lastError();

std::wstring registryText(const std::wstring& key, const wchar_t* value);

} // namespace comtest
