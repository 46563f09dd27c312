// Writes the component's type library: the two classes with their default dispatch interfaces,
// referring to (never copying) the host's IKernelInformation and IDDDataModel, which are read
// from the host's type libraries given on the command line. Runs at build time (under wine64
// on Linux).
//
//   make_typelib <output.tlb> <win32|win64> <host components .tlb> <host types .tlb>
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "component/com/identifiers.h"

namespace {

using com::kClsidDataModel;
using com::kClsidKernelInformation;
using com::kIidDataModel;
using com::kIidDataModelDefault;
using com::kIidKernelInformation;
using com::kIidKernelInformationDefault;
using com::kLibId;

// Stops at the first failing step, naming it.
struct Failed {
    // The failing step, worded to follow "cannot" in the message wmain prints, together with the
    // HRESULT it returned.
    const char* step;
    HRESULT hr;
};
// Only a failure code throws; success codes other than S_OK, such as S_FALSE, pass as success.
void check(HRESULT hr, const char* step) {
    if (FAILED(hr)) {
        throw Failed{step, hr};
    }
}

// Owns one interface pointer and releases it when destroyed; copying is deleted so that no pointer
// is released twice. out() does not release what p already holds, so each Com is filled only once.
template <class T> struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p != nullptr) {
            p->Release();
        }
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// The library is loaded into the caller's Com so that it stays loaded while its interface is
// referred to, and REGKIND_NONE keeps the load from registering anything. The returned description
// carries a reference that the caller must release.
ITypeInfo* hostInterface(const wchar_t* file, const GUID& iid, Com<ITypeLib>& lib) {
    check(LoadTypeLibEx(file, REGKIND_NONE, lib.out()), "load a host type library");
    ITypeInfo* info = nullptr;
    check(lib->GetTypeInfoOfGuid(iid, &info), "find a host interface");
    return info;
}

// One class: its hidden default dispatch interface, then the creatable class that implements
// the default interface and the host interface.
void addClass(ICreateTypeLib2* lib, ITypeInfo* dispatch, const wchar_t* name,
              const GUID& defaultIid, const GUID& clsid, ITypeInfo* hostInterface) {
    // For "KernelInformation" the default interface is named "_KernelInformation".
    const std::wstring defaultName = std::wstring(L"_") + name;
    Com<ICreateTypeInfo> iface;
    check(lib->CreateTypeInfo(const_cast<wchar_t*>(defaultName.c_str()), TKIND_INTERFACE,
                              iface.out()),
          "create the default interface");
    check(iface->SetGuid(defaultIid), "set the default interface's IID");
    check(iface->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                              TYPEFLAG_FOLEAUTOMATION),
          "set the default interface's flags");
    // IDispatch from stdole2 becomes the interface's only base, at implementation index 0; the
    // interface declares no members of its own.
    HREFTYPE base = 0;
    check(iface->AddRefTypeInfo(dispatch, &base), "refer to IDispatch");
    check(iface->AddImplType(0, base), "derive from IDispatch");
    // The interface is laid out before it is read back and referred to from the class.
    check(iface->LayOut(), "lay out the default interface");

    Com<ICreateTypeInfo> coclass;
    check(lib->CreateTypeInfo(const_cast<wchar_t*>(name), TKIND_COCLASS, coclass.out()),
          "create the class");
    check(coclass->SetGuid(clsid), "set the CLSID");
    check(coclass->SetTypeFlags(TYPEFLAG_FCANCREATE), "make the class creatable");
    Com<ITypeInfo> defaultInfo;
    // The class can refer only to an ITypeInfo, so the interface under construction is asked for
    // its ITypeInfo view.
    check(iface->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(defaultInfo.out())),
          "read back the default interface");
    HREFTYPE first = 0;
    HREFTYPE second = 0;
    check(coclass->AddRefTypeInfo(defaultInfo.p, &first), "refer to the default interface");
    check(coclass->AddImplType(0, first), "implement the default interface");
    check(coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), "mark the default interface");
    check(coclass->AddRefTypeInfo(hostInterface, &second), "refer to the host interface");
    // The host interface is the second implemented interface and gets no flags, so it is
    // implemented but is not the default.
    check(coclass->AddImplType(1, second), "implement the host interface");
    check(coclass->LayOut(), "lay out the class");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Anything other than exactly four arguments with win32 or win64 second prints the usage and
    // returns 2; a failed step returns 1, and success returns 0.
    if (argc != 5 || (std::wcscmp(argv[2], L"win32") != 0 && std::wcscmp(argv[2], L"win64") != 0)) {
        std::fprintf(stderr, "usage: make_typelib OUTPUT.tlb win32|win64 HOSTCOMPONENTS.tlb "
                             "HOSTTYPES.tlb\n");
        return 2;
    }
    const SYSKIND target = std::wcscmp(argv[2], L"win32") == 0 ? SYS_WIN32 : SYS_WIN64;
    try {
        Com<ITypeLib> stdole;
        Com<ITypeLib> components;
        Com<ITypeLib> types;
        // IDispatch is taken from stdole2.tlb so that the default interfaces refer to the system's
        // declaration of it.
        check(LoadTypeLib(L"stdole2.tlb", stdole.out()), "load stdole2.tlb");
        Com<ITypeInfo> dispatch;
        check(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.out()), "find IDispatch");
        Com<ITypeInfo> kernelInformation;
        // Assigning to p hands the reference that hostInterface returns to this Com, which
        // releases it.
        kernelInformation.p = hostInterface(argv[3], kIidKernelInformation, components);
        Com<ITypeInfo> dataModel;
        dataModel.p = hostInterface(argv[4], kIidDataModel, types);

        Com<ICreateTypeLib2> lib;
        // The output library is built for the target given on the command line, not for the
        // platform this tool runs on.
        check(CreateTypeLib2(target, argv[1], lib.out()), "create the type library");
        check(lib->SetGuid(kLibId), "set the LIBID");
        check(lib->SetVersion(1, 0), "set the version");
        check(lib->SetLcid(0x0409), "set the locale");
        check(lib->SetName(const_cast<wchar_t*>(L"QMXVRS_V11070702")), "set the name");
        check(lib->SetDocString(const_cast<wchar_t*>(L"QMXVRS_V11070702")), "set the description");
        addClass(lib.p, dispatch.p, L"KernelInformation", kIidKernelInformationDefault,
                 kClsidKernelInformation, kernelInformation.p);
        addClass(lib.p, dispatch.p, L"DDDataModel", kIidDataModelDefault, kClsidDataModel,
                 dataModel.p);
        // This is reached only after both classes are laid out; a failure in any earlier step
        // throws past it.
        check(lib->SaveAllChanges(), "save the type library");
    } catch (const Failed& failed) {
        // The Com objects live inside the try, so they are all released before this message is
        // printed.
        std::fprintf(stderr, "make_typelib: cannot %s (HRESULT 0x%08lX)\n", failed.step,
                     static_cast<unsigned long>(failed.hr));
        return 1;
    }
    return 0;
}
