// The COM path under wine64: one Compute member (ComputeVarAttrs of one variable, on a host whose
// objects do as little as possible) called late-bound by name (GetIDsOfNames, then Invoke, each
// time), by a dispatch id looked up once, and through the vtable of the dual interface, each
// against the floor: as many bare Invokes of an empty method as the member's call makes (its own
// and one per host call), each with the arguments of the call it stands for. Prints the figures
// as JSON on standard output; scripts/bench.sh turns them into a table of docs/performance.md.
//
//   com_bench --dll=PATH --host-typelibs=FOLDER [--rounds=N] [--only=CASE [--calls=N]]
//
// --only=CASE makes CASE's call N times (100), untimed, and prints nothing: for looking at one
// case from outside (WINEDEBUG=+server lists its requests to the wine server).
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/com/bare_host.h"
#include "bench/com/paired_timing.h"
#include "bench/null_host.h"
#include "component/com/com_object.h"
#include "component/com/foreign.h"
#include "component/com/identifiers.h"
#include "component/data_model.h"
#include "host_types.h"

namespace combench {

namespace {

constexpr const wchar_t* kMember = L"ComputeVarAttrs";
constexpr const wchar_t* kItem = L"upper_range_value";

[[noreturn]] void fail(const char* what, HRESULT hr = S_OK) {
    std::fprintf(stderr, "com_bench: %s (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    std::exit(2);
}

// "/unix/path" as wine names it ("Z:\unix\path").
std::wstring windowsPath(const char* path) {
    std::wstring out = path[0] == '/' ? L"Z:" : L"";
    for (const char* c = path; *c != '\0'; ++c) {
        out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    }
    return out;
}

// The member's arguments as a client passes them: Kernel and ComponentModel by value, the
// name and Obj by reference.
struct MemberCall {
    com::Ptr<IDispatch> kernel{com::Ptr<IDispatch>::adopt(newBareObject())};
    com::Ptr<IDispatch> model{com::Ptr<IDispatch>::adopt(newBareObject())};
    com::Ptr<IDispatch> variable{com::Ptr<IDispatch>::adopt(newBareObject())};
    BSTR name = SysAllocString(kItem);
    IDispatch* obj = variable.get();
    VARIANT args[4]{};
    DISPPARAMS params{args, nullptr, 4, 0};

    MemberCall() {
        V_VT(&args[3]) = VT_DISPATCH;
        V_DISPATCH(&args[3]) = kernel.get();
        V_VT(&args[2]) = VT_DISPATCH;
        V_DISPATCH(&args[2]) = model.get();
        V_VT(&args[1]) = VT_BSTR | VT_BYREF;
        V_BSTRREF(&args[1]) = &name;
        V_VT(&args[0]) = VT_DISPATCH | VT_BYREF;
        V_DISPATCHREF(&args[0]) = &obj;
    }
    ~MemberCall() { SysFreeString(name); }
    MemberCall(const MemberCall&) = delete;
    MemberCall& operator=(const MemberCall&) = delete;
};

HRESULT invoke(IDispatch* d, DISPID id, DISPPARAMS& params) {
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                 &result, nullptr, nullptr);
    VariantClear(&result);
    return hr;
}

DISPID idOf(IDispatch* d, const wchar_t* member) {
    auto* name = const_cast<LPOLESTR>(member);
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        fail("GetIDsOfNames of the member failed", hr);
    }
    return id;
}

// The host calls one call makes, counted at the host, and whether it succeeded.
struct Counted {
    long invokes;
    long creations;
    long nameLookups;
};
template <class F> Counted count(F&& call) {
    const HostCounts before = hostCounts();
    const HRESULT hr = call();
    if (FAILED(hr)) {
        fail("a call of the member failed", hr);
    }
    const HostCounts after = hostCounts();
    return {after.invokes - before.invokes, after.creations - before.creations,
            after.nameLookups - before.nameLookups};
}

void printCases(const std::vector<Case>& cases) {
    std::printf("  \"cases\": [\n");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::printf("    {\"name\": \"%s\", \"reference\": \"%s\", \"batch\": %ld, "
                    "\"ns_per_call\": %.1f, \"ratio\": %.3f, \"ratio_min\": %.3f, "
                    "\"ratio_max\": %.3f}%s\n",
                    c.name.c_str(), c.reference.c_str(), c.batch, median(c.nsPerCall),
                    median(c.ratios), *std::min_element(c.ratios.begin(), c.ratios.end()),
                    *std::max_element(c.ratios.begin(), c.ratios.end()),
                    i + 1 < cases.size() ? "," : "");
    }
    std::printf("  ]\n");
}

int run(IDDDataModel* model, int rounds, const std::string& only, int calls) {
    com::Ptr<IDispatch> late;
    if (FAILED(model->QueryInterface(IID_IDispatch, late.outVoid()))) {
        fail("the data model offers no IDispatch");
    }
    MemberCall m;
    const DISPID cached = idOf(late.get(), kMember);

    auto byName = [&] { return invoke(late.get(), idOf(late.get(), kMember), m.params); };
    auto byDispid = [&] { return invoke(late.get(), cached, m.params); };
    auto byVtable = [&] {
        IDispatch* result = nullptr;
        const HRESULT hr = model->ComputeVarAttrs(static_cast<Kernel*>(m.kernel.get()),
                                                  static_cast<ComponentModel*>(m.model.get()),
                                                  &m.name, &m.obj, &result);
        if (result != nullptr) {
            result->Release();
        }
        return hr;
    };

    // Each way makes the same host calls; the trace of one is what the floor replays.
    const Counted vtable = count(byVtable);
    const Counted dispid = count(byDispid);
    const Counted named = count(byName);
    if (vtable.invokes != dispid.invokes || vtable.invokes != named.invokes ||
        vtable.creations != dispid.creations || vtable.creations != named.creations) {
        fail("the three ways made different host calls");
    }
    HostTrace trace;
    setHostTrace(&trace);
    byVtable();
    setHostTrace(nullptr);
    const long hostCalls = vtable.invokes + vtable.creations;
    if (static_cast<long>(trace.calls().size()) != hostCalls || hostCalls == 0) {
        fail("the trace does not hold the member's host calls");
    }

    com::Ptr<IDispatch> empty = com::Ptr<IDispatch>::adopt(newEmptyMethod());
    auto floor = [&] {
        invoke(empty.get(), 1, m.params);
        replay(empty.get(), trace.calls());
    };

    // What the member's time is made of, each timed beside its own floor.
    // The core alone, on the native host of the walk benchmark (shared objects, no COM).
    bench::NullLibrary nullLibrary(bench::NullLibrary::Objects::Shared);
    component::DataModel core(nullLibrary);
    host::Ref<host::Object> nullVariable = nullLibrary.item(host::kVariableKind);
    const std::u16string item(reinterpret_cast<const char16_t*>(kItem));
    // The COM shell with no host call: a name that is not registered.
    MemberCall unknown;
    SysFreeString(unknown.name);
    unknown.name = SysAllocString(L"no_such_item");
    // One host call through the component's adapter, against the same call made bare.
    com::Ptr<IDispatch> bare = com::Ptr<IDispatch>::adopt(newBareObject());
    host::Ref<host::ClassSet> classSet =
        host::query<host::ClassSet>(com::foreignObject(bare.get()));
    host::Ref<host::Variable> variable =
        host::query<host::Variable>(com::foreignObject(bare.get()));
    const std::u16string label = u"SET 20 mA VALUE|049SETZE 20 mA WERT";
    HostTrace flagTrace;
    HostTrace labelTrace;
    setHostTrace(&flagTrace);
    classSet->put_Flag(3, false);
    setHostTrace(&labelTrace);
    variable->put_Label(label);
    setHostTrace(nullptr);

    std::vector<Case> cases;
    cases.push_back({"floor", "floor", floor});
    cases.push_back({"by_name", "floor", [&] { byName(); }});
    cases.push_back({"by_dispid", "floor", [&] { byDispid(); }});
    cases.push_back({"vtable", "floor", [&] { byVtable(); }});
    cases.push_back({"core_native", "floor", [&] {
                         core.ComputeVarAttrs(nullLibrary.kernel(), nullLibrary.componentModel(),
                                              item, nullVariable);
                     }});
    cases.push_back({"ids_of_names", "floor", [&] { idOf(late.get(), kMember); }});
    cases.push_back(
        {"unknown_name_by_dispid", "floor", [&] { invoke(late.get(), cached, unknown.params); }});
    cases.push_back({"unknown_name_vtable", "floor", [&] {
                         IDispatch* result = nullptr;
                         model->ComputeVarAttrs(static_cast<Kernel*>(unknown.kernel.get()),
                                                static_cast<ComponentModel*>(unknown.model.get()),
                                                &unknown.name, &unknown.obj, &result);
                         if (result != nullptr) {
                             result->Release();
                         }
                     }});
    cases.push_back({"create_host_object", "floor", [&] {
                         com::Ptr<IDispatch> o;
                         CoCreateInstance(com::toGuid(host::VariableType::kClsid), nullptr,
                                          CLSCTX_INPROC_SERVER, IID_IDispatch, o.outVoid());
                     }});
    // The same creation from the class object, fetched once, and one registry look-up: what
    // CoCreateInstance spends beyond the host's factory.
    com::Ptr<IClassFactory> typeFactory;
    CoGetClassObject(com::toGuid(host::VariableType::kClsid), CLSCTX_INPROC_SERVER, nullptr,
                     IID_IClassFactory, typeFactory.outVoid());
    if (!typeFactory) {
        fail("the host's class object cannot be found");
    }
    cases.push_back({"create_by_class_object", "floor", [&] {
                         com::Ptr<IDispatch> o;
                         typeFactory->CreateInstance(nullptr, IID_IDispatch, o.outVoid());
                     }});
    cases.push_back({"registry_key_open", "floor", [&] {
                         HKEY key = nullptr;
                         if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &key) ==
                             ERROR_SUCCESS) {
                             RegCloseKey(key);
                         }
                     }});
    // What a host does for the member beyond the floor's Invokes, which the floor leaves out: the
    // member's name look-ups, one QueryInterface for a declared interface (and its Release) per
    // host object the member adapts (its three arguments, each object a property get hands back
    // and each one it creates), and each creation from the class object where the floor makes
    // one Invoke. For reading the member's ratio, not part of the floor.
    long adapted = 3 + vtable.creations;
    for (const HostCall& call : trace.calls()) {
        adapted += !call.creation && call.result && (call.flags & DISPATCH_PROPERTYGET) != 0;
    }
    const GUID declared = com::toGuid(host::Variable::kIid);
    cases.push_back({"host_work", "floor", [&] {
                         auto* name = const_cast<LPOLESTR>(L"DisplayFormat");
                         for (long i = 0; i < vtable.nameLookups; ++i) {
                             DISPID id = 0;
                             bare->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
                         }
                         for (long i = 0; i < adapted; ++i) {
                             IUnknown* offered = nullptr;
                             if (SUCCEEDED(bare->QueryInterface(
                                     declared, reinterpret_cast<void**>(&offered)))) {
                                 offered->Release();
                             }
                         }
                         for (long i = 0; i < vtable.creations; ++i) {
                             com::Ptr<IDispatch> o;
                             typeFactory->CreateInstance(nullptr, IID_IDispatch, o.outVoid());
                         }
                     }});
    cases.push_back({"flag_floor", "flag_floor", [&] { replay(empty.get(), flagTrace.calls()); }});
    cases.push_back({"flag_adapter", "flag_floor", [&] { classSet->put_Flag(3, false); }});
    cases.push_back(
        {"label_floor", "label_floor", [&] { replay(empty.get(), labelTrace.calls()); }});
    cases.push_back({"label_adapter", "label_floor", [&] { variable->put_Label(label); }});
    if (!only.empty()) {
        for (const Case& c : cases) {
            for (int i = 0; c.name == only && i < calls; ++i) {
                c.call();
            }
        }
        return 0;
    }
    runRounds(cases, rounds, 0.0005);

    std::printf("{\n  \"member\": \"ComputeVarAttrs\",\n  \"item\": \"upper_range_value\",\n");
    std::printf("  \"host_invokes\": %ld,\n  \"host_creations\": %ld,\n", vtable.invokes,
                vtable.creations);
    std::printf("  \"host_name_lookups\": %ld,\n  \"floor_invokes\": %ld,\n", vtable.nameLookups,
                hostCalls + 1);
    std::printf("  \"host_objects_adapted\": %ld,\n", adapted);
    std::printf("  \"rounds\": %d,\n", rounds);
    printCases(cases);
    std::printf("}\n");
    return 0;
}

} // namespace

} // namespace combench

int main(int argc, char** argv) {
    using namespace combench;
    std::wstring dll;
    std::wstring typelibs;
    int rounds = 301;
    std::string only;
    int calls = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dll=", 6) == 0) {
            dll = windowsPath(argv[i] + 6);
        } else if (std::strncmp(argv[i], "--host-typelibs=", 16) == 0) {
            typelibs = windowsPath(argv[i] + 16);
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
            only = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--calls=", 8) == 0) {
            calls = std::max(0, std::atoi(argv[i] + 8));
        }
    }
    if (dll.empty() || typelibs.empty()) {
        std::fprintf(stderr, "usage: com_bench --dll=PATH --host-typelibs=FOLDER [--rounds=N] "
                             "[--only=CASE [--calls=N]]\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        fail("CoInitializeEx failed");
    }
    // The host's type libraries, as an installed host has them: the data model answers
    // IDispatch from them.
    for (const wchar_t* name : {L"\\host_components.tlb", L"\\host_types.tlb"}) {
        com::Ptr<ITypeLib> lib;
        const HRESULT hr = LoadTypeLibEx((typelibs + name).c_str(), REGKIND_REGISTER, lib.out());
        if (FAILED(hr)) {
            fail("cannot register a host type library", hr);
        }
    }
    int result = 0;
    {
        HostClasses classes;
        HMODULE module = LoadLibraryW(dll.c_str());
        if (module == nullptr) {
            fail("cannot load the DLL");
        }
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        if (getClassObject == nullptr) {
            fail("the DLL does not export DllGetClassObject");
        }
        com::Ptr<IClassFactory> factory;
        HRESULT hr = getClassObject(com::kClsidDataModel, IID_IClassFactory, factory.outVoid());
        com::Ptr<IDDDataModel> model;
        if (SUCCEEDED(hr)) {
            hr = factory->CreateInstance(nullptr, com::kIidDataModel, model.outVoid());
        }
        if (FAILED(hr)) {
            fail("cannot create the data model", hr);
        }
        result = run(model.get(), rounds, only, calls);
    }
    CoUninitialize();
    return result;
}
