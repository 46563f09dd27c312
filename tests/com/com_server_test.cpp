// The in-process server as a COM client sees it: registration, class factories, QueryInterface,
// unloading, late-bound calls and the identity members.
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>

#include "com_session.h"
#include "component/com/identifiers.h"
#include "component/com/module.h"
#include "host/run_time_errors.h"
#include "host_components.h"
#include "host_types.h"

namespace comtest {
namespace {

// The braced GUID text is 38 characters plus the terminator, so 40 wide characters are enough.
std::wstring guidText(const GUID& guid) {
    wchar_t buffer[40] = {};
    StringFromGUID2(guid, buffer, 40);
    return buffer;
}

// Keeps the backslash only after a drive letter at the root: "C:\x.dll" has its slash at 2 and
// gives "C:\", while "C:\a\b.dll" gives "C:\a".
std::wstring folderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L'\\');
    return slash == 2 && path[1] == L':' ? path.substr(0, 3) : path.substr(0, slash);
}

// Asks for version 1.0 in the given locale; the BSTR is freed whether or not the lookup succeeded.
bool typeLibRegistered(const GUID& libid, LCID lcid) {
    BSTR path = nullptr;
    const HRESULT hr = QueryPathOfRegTypeLib(libid, 1, 0, lcid, &path);
    SysFreeString(path);
    return SUCCEEDED(hr);
}

const CLSID* const kClasses[] = {&com::kClsidKernelInformation, &com::kClsidDataModel};
// Pairs each ProgID with its class, so the lookup can be checked in both directions.
const struct {
    const wchar_t* progId;
    const CLSID& clsid;
} kProgIds[] = {
    {L"QMXVRS_V11070702.KernelInformation", com::kClsidKernelInformation},
    {L"QMXVRS_V11070702.DDDataModel",       com::kClsidDataModel        },
};

TEST(ComRegistration, WritesTheClassesAndTypeLibraryAndRemovesExactlyThem) {
    const Session& s = session();
    // The same checks run before unregistration and again after re-registration, so a second
    // registration must write exactly the same values.
    auto expectRegistered = [&] {
        for (const CLSID* clsid : kClasses) {
            const std::wstring key = L"CLSID\\" + guidText(*clsid) + L"\\InprocServer32";
            // The InprocServer32 default value must be the very path the session loaded the DLL
            // from.
            EXPECT_EQ(registryText(key, nullptr), s.dllPath);
            EXPECT_EQ(registryText(key, L"ThreadingModel"), L"Apartment");
        }
        // Both classes by ProgID, both ways, as CreateObject and ProgIDFromCLSID find them.
        for (const auto& [progId, clsid] : kProgIds) {
            CLSID found{};
            // CLSIDFromProgID follows the ProgID key to its class; the check after it follows the
            // class's ProgID key back.
            EXPECT_EQ(CLSIDFromProgID(progId, &found), S_OK) << progId;
            EXPECT_EQ(guidText(found), guidText(clsid)) << progId;
            EXPECT_EQ(registryText(L"CLSID\\" + guidText(clsid) + L"\\ProgID", nullptr), progId);
        }
        BSTR path = nullptr;
        // The type library must be registered as version 1.0 under locale 0x0409, with its path
        // pointing at the DLL itself.
        ASSERT_HRESULT_SUCCEEDED(QueryPathOfRegTypeLib(com::kLibId, 1, 0, 0x0409, &path));
        EXPECT_EQ(std::wstring(path), s.dllPath);
        SysFreeString(path);
    };
    expectRegistered();

    ASSERT_HRESULT_SUCCEEDED(s.unregisterServer());
    for (const CLSID* clsid : kClasses) {
        HKEY key = nullptr;
        // The whole CLSID key of each class must be gone, not just its InprocServer32 subkey.
        EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"CLSID\\" + guidText(*clsid)).c_str(), 0,
                                KEY_READ, &key),
                  ERROR_SUCCESS);
    }
    EXPECT_FALSE(typeLibRegistered(com::kLibId, 0x0409));
    for (const auto& [progId, clsid] : kProgIds) {
        CLSID found{};
        // The ProgIDs no longer resolve at all once they are unregistered.
        EXPECT_EQ(CLSIDFromProgID(progId, &found), CO_E_CLASSSTRING) << progId;
    }
    // The host's own registrations stay.
    EXPECT_TRUE(typeLibRegistered(com::kHostTypesLibId, 0));
    EXPECT_TRUE(typeLibRegistered(com::kHostComponentsLibId, 0));
    void* none = nullptr;
    // COM itself, going through the registry, no longer finds the class.
    EXPECT_EQ(
        CoCreateInstance(com::kClsidDataModel, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &none),
        REGDB_E_CLASSNOTREG);

    // Registers again so that the later tests in the same session find the classes registered.
    ASSERT_HRESULT_SUCCEEDED(s.registerServer());
    expectRegistered();
}

// Each class's accepted interfaces and the other class's interfaces, which it must refuse.
struct ClassCase {
    const char* name;
    const CLSID& clsid;
    const IID& defaultIid;
    const IID& hostIid;
    const IID& otherDefault; // the other class's interfaces are refused
    const IID& otherHost;
};
const ClassCase kClassCases[] = {
    {"KernelInformation", com::kClsidKernelInformation, com::kIidKernelInformationDefault,
     com::kIidKernelInformation,                                                                               com::kIidDataModelDefault, com::kIidDataModel        },
    {"DDDataModel",       com::kClsidDataModel,         com::kIidDataModelDefault,         com::kIidDataModel,
     com::kIidKernelInformationDefault,                                                                                                   com::kIidKernelInformation},
};

// IUnknown, IDispatch, the default and the host interface, and ISupportErrorInfo, through
// which automation clients learn that a failing member left error information.
TEST(ComClasses, AnswerQueryInterfaceForTheirInterfacesOnly) {
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.name);
        auto object = create<IUnknown>(c.clsid, IID_IUnknown);
        ASSERT_TRUE(object);
        // For each accepted interface, QueryInterface for IUnknown on the answer must give back
        // the very same pointer, the COM identity rule.
        for (const IID* iid :
             {&IID_IUnknown, &IID_IDispatch, &c.defaultIid, &c.hostIid, &IID_ISupportErrorInfo}) {
            com::Ptr<IUnknown> answer;
            ASSERT_EQ(object->QueryInterface(*iid, answer.outVoid()), S_OK) << guidText(*iid);
            com::Ptr<IUnknown> identity;
            answer->QueryInterface(IID_IUnknown, identity.outVoid());
            EXPECT_EQ(identity.get(), object.get()) << "one identity for " << guidText(*iid);
        }
        for (const IID* iid : {&c.otherDefault, &c.otherHost, &IID_IPersist, &IID_IClassFactory,
                               &IID_IPersistStream, &IID_IMarshal}) {
            // The out pointer is preset to a non-null value, so the check below proves that a
            // refusal also clears it.
            void* answer = reinterpret_cast<void*>(1);
            EXPECT_EQ(object->QueryInterface(*iid, &answer), E_NOINTERFACE) << guidText(*iid);
            EXPECT_EQ(answer, nullptr);
        }
        com::Ptr<ISupportErrorInfo> errors;
        ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, errors.outVoid()), S_OK);
        // S_OK for the host interface, which reports errors; S_FALSE for an interface the object
        // does not implement.
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(c.hostIid), S_OK);
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IPersist), S_FALSE);
    }
}

TEST(ComClasses, ClassObjectsOnlyForTheTwoClasses) {
    const Session& s = session();
    for (const ClassCase& c : kClassCases) {
        com::Ptr<IClassFactory> factory;
        ASSERT_EQ(s.getClassObject(c.clsid, IID_IClassFactory, factory.outVoid()), S_OK);
        com::Ptr<IUnknown> object;
        // The factory creates an object directly for the host interface, without a first
        // QueryInterface from IUnknown.
        EXPECT_EQ(factory->CreateInstance(nullptr, c.hostIid, object.outVoid()), S_OK);
        EXPECT_TRUE(object);
        com::Ptr<IUnknown> aggregated;
        // Any non-null outer unknown is refused, because the classes cannot be aggregated.
        EXPECT_EQ(factory->CreateInstance(object.get(), IID_IUnknown, aggregated.outVoid()),
                  CLASS_E_NOAGGREGATION);
        // The factory is made once: every request hands out the same one, as itself.
        com::Ptr<IUnknown> again;
        ASSERT_EQ(s.getClassObject(c.clsid, IID_IUnknown, again.outVoid()), S_OK);
        EXPECT_EQ(again.get(), static_cast<IUnknown*>(factory.get()));
        void* dispatch = reinterpret_cast<void*>(1);
        // The factory answers for the class factory interfaces only, not IDispatch, and clears the
        // out pointer when it refuses.
        EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &dispatch), E_NOINTERFACE);
        EXPECT_EQ(dispatch, nullptr);
    }
    // Identifiers of the library, of an interface and of a host class are no classes of ours.
    for (const GUID* foreign : {&com::kLibId, &com::kIidDataModel, &IID_IUnknown}) {
        void* factory = reinterpret_cast<void*>(1);
        EXPECT_EQ(s.getClassObject(*foreign, IID_IClassFactory, &factory),
                  CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(factory, nullptr);
    }
}

TEST(ComClasses, CanUnloadOnlyWithoutLiveObjectsOrLocks) {
    const Session& s = session();
    // A precondition: earlier tests must have released every object and lock before this test
    // starts.
    ASSERT_EQ(s.canUnloadNow(), S_OK);
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(s.getClassObject(com::kClsidDataModel, IID_IClassFactory, factory.outVoid()), S_OK);
    EXPECT_EQ(s.canUnloadNow(), S_OK) << "a factory alone does not hold the library";
    {
        auto information = create<IUnknown>(com::kClsidKernelInformation, IID_IUnknown);
        auto model = create<IUnknown>(com::kClsidDataModel, IID_IUnknown);
        // Each live object keeps the module loaded on its own; releasing one of the two still
        // leaves S_FALSE.
        EXPECT_EQ(s.canUnloadNow(), S_FALSE);
        information = {};
        EXPECT_EQ(s.canUnloadNow(), S_FALSE) << "the data model is still alive";
    }
    // Both objects were released at the end of the scope.
    EXPECT_EQ(s.canUnloadNow(), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(s.canUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(s.canUnloadNow(), S_OK);
    // An unlock without a lock leaves the count at zero: the next lock still holds.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(s.canUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(s.canUnloadNow(), S_OK);
    {
        // A collection handed out keeps the code it runs on loaded.
        auto model = create<IDDDataModel>(com::kClsidDataModel, com::kIidDataModel);
        com::Ptr<IDispatch> attrs;
        // The collection outlives the model that handed it out and must still count as a live
        // object.
        ASSERT_EQ(model->GetCompilerAttrs(attrs.out()), S_OK);
        model = {};
        EXPECT_EQ(s.canUnloadNow(), S_FALSE);
    }
    // The collection was released at the end of the scope, so nothing holds the module any more.
    EXPECT_EQ(s.canUnloadNow(), S_OK);
}

// Late-bound calls through IDispatch, by name.
com::Ptr<IDispatch> dispatchOf(const CLSID& clsid) {
    return create<IDispatch>(clsid, IID_IDispatch);
}

// GetIDsOfNames takes a non-const array of names, hence the const_cast; a failed lookup is
// recorded and DISPID_UNKNOWN is returned.
DISPID idOf(IDispatch* d, const wchar_t* name) {
    auto* n = const_cast<LPOLESTR>(name);
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    return id;
}

std::wstring callText(IDispatch* d, const wchar_t* name, WORD flags, std::vector<VARIANT> args) {
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = d->Invoke(idOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                 &result, nullptr, nullptr);
    EXPECT_EQ(hr, S_OK) << name;
    std::wstring out = V_VT(&result) == VT_BSTR && V_BSTR(&result) ? V_BSTR(&result) : L"<none>";
    VariantClear(&result);
    return out;
}

VARIANT longArg(LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The host's type description is loaded by the first call by name and kept until the module
// may unload: the host library unregistered in between fails no call by name until then.
TEST(ComLateBinding, HostTypeDescriptionIsKeptUntilTheModuleMayUnload) {
    const Session& s = session();
    ASSERT_EQ(s.canUnloadNow(), S_OK); // lets go of what earlier tests loaded
    // Returns the HRESULT instead of checking it, because the test expects both success and
    // TYPE_E_LIBNOTREGISTERED.
    const auto idsOf = [](IDispatch* d) {
        auto* name = const_cast<LPOLESTR>(L"GetCompilerAttrs");
        DISPID id = DISPID_UNKNOWN;
        return d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    };
    const auto registerHostTypes = [&] {
        com::Ptr<ITypeLib> lib;
        return LoadTypeLibEx((s.hostTypeLibs + L"\\host_types.tlb").c_str(), REGKIND_REGISTER,
                             lib.out());
    };
    // The destructor registers the host types again on every exit from the test, including an
    // early return from a failed ASSERT, so later tests find them registered.
    struct Restore {
        decltype(registerHostTypes)& again;
        ~Restore() { again(); }
    } restore{registerHostTypes};
    {
        auto model = dispatchOf(com::kClsidDataModel);
        ASSERT_EQ(idsOf(model.get()), S_OK);
        // Unregisters version 1.0, locale 0, of the 64-bit registration of the host type library.
        ASSERT_HRESULT_SUCCEEDED(UnRegisterTypeLib(com::kHostTypesLibId, 1, 0, 0, SYS_WIN64));
        ASSERT_FALSE(typeLibRegistered(com::kHostTypesLibId, 0));
        // Still succeeds after unregistration, because the type description loaded by the first
        // call is kept.
        EXPECT_EQ(idsOf(model.get()), S_OK);
        EXPECT_EQ(idsOf(dispatchOf(com::kClsidDataModel).get()), S_OK) << "shared by all objects";
    }
    // With every object released, the module may unload, and it lets go of the kept description.
    ASSERT_EQ(s.canUnloadNow(), S_OK);
    // The next lookup has to load the description again and now fails, because the library is no
    // longer registered.
    EXPECT_EQ(idsOf(dispatchOf(com::kClsidDataModel).get()), TYPE_E_LIBNOTREGISTERED);
    ASSERT_HRESULT_SUCCEEDED(registerHostTypes());
    EXPECT_EQ(idsOf(dispatchOf(com::kClsidDataModel).get()), S_OK) << "a failure is not kept";
}

TEST(ComLateBinding, KernelInformationAnswersByName) {
    auto d = dispatchOf(com::kClsidKernelInformation);
    EXPECT_EQ(callText(d.get(), L"DeviceName", DISPATCH_PROPERTYGET, {}),
              L"Tessaro S / QTx x3x / V7.1");
    EXPECT_EQ(callText(d.get(), L"ManufacturerName", DISPATCH_PROPERTYGET, {}), L"Varnholt");
    // Names are matched regardless of case, and StdMenuEntry(4) by name gives the same text as the
    // direct call.
    EXPECT_EQ(callText(d.get(), L"stdmenuentry", DISPATCH_METHOD, {longArg(4)}),
              L"menuObserveTrend");
    // Both flags are passed, as Visual Basic does for a call without arguments; the version text
    // begins with a space.
    EXPECT_EQ(callText(d.get(), L"GetLocalVersion", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}),
              L" 1.4.188.39");
    auto* unknown = const_cast<LPOLESTR>(L"NoSuchMember");
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNNAME);
    UINT count = 0;
    EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
    // Exactly one type description is offered through IDispatch.
    EXPECT_EQ(count, 1u);
}

TEST(ComLateBinding, DataModelMembersHaveTheirDispatchIdsInInterfaceOrder) {
    const wchar_t* const members[] = {
        L"GetCompilerAttrs",
        L"InitVariables",
        L"InitCommands",
        L"InitCollections",
        L"InitMenus",
        L"InitEditDisplays",
        L"InitMethods",
        L"InitRelations",
        L"InitArrays",
        L"ComputeArrayAttrs",
        L"ComputeCmdAttrs",
        L"ComputeCollectionAttrs",
        L"ComputeEditDisplayAttrs",
        L"ComputeMenuAttrs",
        L"ComputeMethodAttrs",
        L"ComputeRefreshSpecifier",
        L"ComputeUnitSpecifier",
        L"ComputeVarAttrs",
        L"ComputeWriteAsOneSpecifier",
        L"ExecuteMethodBody",
        L"ComputeMethodValidity",
        L"ComputeVarType",
        L"ComputeVarValidity",
    };
    auto d = dispatchOf(com::kClsidDataModel);
    // The DISPIDs must be consecutive, starting at this value, in the order the members are
    // listed.
    DISPID expected = 0x60030000;
    for (const wchar_t* member : members) {
        EXPECT_EQ(idOf(d.get(), member), expected++) << member;
    }
}

TEST(ComLateBinding, GetCompilerAttrsByNameGivesANewEmptyCollectionEachTime) {
    auto d = dispatchOf(com::kClsidDataModel);
    auto collection = [&] {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(d->Invoke(idOf(d.get(), L"GetCompilerAttrs"), IID_NULL, LOCALE_USER_DEFAULT,
                            DISPATCH_METHOD, &none, &result, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(V_VT(&result), VT_DISPATCH);
        // The Ptr takes over the reference held in result; no VariantClear follows.
        return com::Ptr<IDispatch>::adopt(V_VT(&result) == VT_DISPATCH ? V_DISPATCH(&result)
                                                                       : nullptr);
    };
    auto first = collection();
    auto second = collection();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    auto count = [](IDispatch* c) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        c->Invoke(idOf(c, L"Count"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                  &result, nullptr, nullptr);
        // -1 means that Count did not come back as a 4-byte integer.
        return V_VT(&result) == VT_I4 ? V_I4(&result) : -1;
    };
    EXPECT_EQ(count(first.get()), 0);
    // A general-purpose collection: Add by name, then counted and enumerable.
    VARIANT item = longArg(7);
    // One positional argument and no result requested.
    DISPPARAMS add{&item, nullptr, 1, 0};
    EXPECT_EQ(first->Invoke(idOf(first.get(), L"Add"), IID_NULL, LOCALE_USER_DEFAULT,
                            DISPATCH_METHOD, &add, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(count(first.get()), 1);
    // Adding to the first collection leaves the second one empty, so the two share no storage.
    EXPECT_EQ(count(second.get()), 0);
}

// The identity members through the host's interface.
std::wstring take(BSTR text) {
    // Takes ownership of the BSTR and frees it; a null BSTR reads as an empty string.
    std::wstring out = text != nullptr ? text : L"";
    SysFreeString(text);
    return out;
}

TEST(ComIdentity, TextMembers) {
    auto info =
        create<IKernelInformation>(com::kClsidKernelInformation, com::kIidKernelInformation);
    ASSERT_TRUE(info);
    BSTR text = nullptr;
    const struct {
        const char* member;
        HRESULT (STDMETHODCALLTYPE IKernelInformation::*get)(BSTR*);
        std::wstring expected;
    } cases[] = {
        {"ManufacturerName",  &IKernelInformation::get_ManufacturerName,  L"Varnholt"                  },
        {"DeviceName",        &IKernelInformation::get_DeviceName,        L"Tessaro S / QTx x3x / V7.1"},
        {"DeviceDescription", &IKernelInformation::get_DeviceDescription,
         L"Pressure (Absolute/Relative)"                                                               },
        {"ExternalHelpFile",  &IKernelInformation::get_ExternalHelpFile,  L""                          },
        {"ServerName",        &IKernelInformation::get_ServerName,        L"QMXVRS_V11070702.dll"      },
        {"ServerPath",        &IKernelInformation::get_ServerPath,        folderOf(session().dllPath)  },
        {"GetLocalVersion",   &IKernelInformation::GetLocalVersion,       L" 1.4.188.39"               },
    };
    for (const auto& c : cases) {
        // Each getter is called through a pointer to a member; take frees each string before text
        // is reused in the next iteration.
        EXPECT_EQ((info.get()->*c.get)(&text), S_OK) << c.member;
        EXPECT_EQ(take(text), c.expected) << c.member;
    }
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(info->get_DeviceName(nullptr), E_POINTER);
}

TEST(ComIdentity, MenuEntries) {
    auto info =
        create<IKernelInformation>(com::kClsidKernelInformation, com::kIidKernelInformation);
    // Positions 7 and 10 and the out-of-range 0, 13 and -1 still succeed, but give empty text.
    const std::pair<LONG, std::wstring> positions[] = {
        {1,  L"UploadMenuDTM"         },
        {2,  L"menu_Print_Offline"    },
        {3,  L"menu_Print_Online"     },
        {4,  L"menuObserveTrend"      },
        {5,  L"menuObserveTrend"      },
        {6,  L"__QMX__status_display" },
        {7,  L""                      },
        {10, L""                      },
        {11, L"menu_Simulation"       },
        {12, L"__QMX__connection_menu"},
        {0,  L""                      },
        {13, L""                      },
        {-1, L""                      },
    };
    BSTR text = nullptr;
    for (const auto& [id, name] : positions) {
        EXPECT_EQ(info->StdMenuEntry(id, &text), S_OK);
        EXPECT_EQ(take(text), name) << id;
    }
    // Every index gives empty text and S_OK, including 99.
    for (LONG index : {0, 1, 99}) {
        EXPECT_EQ(info->ExtMenuEntry(index, &text), S_OK);
        EXPECT_EQ(take(text), L"") << index;
    }
    LONG application = 17;
    BSTR name = SysAllocString(L"keep");
    BSTR description = SysAllocString(L"this");
    const BSTR nameBefore = name;
    // The call leaves all three in/out arguments untouched: the same BSTR pointers with the same
    // contents, and the same number.
    EXPECT_EQ(info->GetExtMenuDescription(3, &application, &name, &description), S_OK);
    EXPECT_EQ(application, 17);
    EXPECT_EQ(name, nameBefore) << "the caller's string is left in place";
    EXPECT_EQ(std::wstring(name), L"keep");
    EXPECT_EQ(std::wstring(description), L"this");
    // The test frees both strings itself, because the call never replaced them.
    SysFreeString(name);
    SysFreeString(description);
}

TEST(ComIdentity, IconsArePicturesOfTheirResources) {
    auto info =
        create<IKernelInformation>(com::kClsidKernelInformation, com::kIidKernelInformation);
    const struct {
        const char* member;
        HRESULT (STDMETHODCALLTYPE IKernelInformation::*get)(IPictureDisp**);
        int pixels;
    } cases[] = {
        {"ManufacturerIcon", &IKernelInformation::get_ManufacturerIcon, 32},
        {"DeviceIcon",       &IKernelInformation::get_DeviceIcon,       48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        com::Ptr<IPictureDisp> disp;
        ASSERT_EQ((info.get()->*c.get)(disp.out()), S_OK);
        com::Ptr<IPicture> picture;
        ASSERT_EQ(disp->QueryInterface(IID_IPicture, picture.outVoid()), S_OK);
        SHORT type = 0;
        picture->get_Type(&type);
        EXPECT_EQ(type, PICTYPE_ICON);
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        // HIMETRIC: hundredths of a millimetre at 96 pixels per inch.
        EXPECT_EQ(MulDiv(width, 96, 2540), c.pixels);
        EXPECT_EQ(MulDiv(height, 96, 2540), c.pixels);
        // Each call hands out a new picture.
        com::Ptr<IPictureDisp> again;
        ASSERT_EQ((info.get()->*c.get)(again.out()), S_OK);
        // The two calls must return different picture objects.
        EXPECT_NE(again.get(), disp.get());
    }
}

TEST(ComIdentity, ServerPathIsTheFolderWithoutTrailingBackslashExceptAtARoot) {
    const std::pair<std::wstring, std::u16string> cases[] = {
        {L"C:\\Program Files\\Host\\QMXVRS_V11070702.dll", u"C:\\Program Files\\Host"},
        {L"C:\\QMXVRS_V11070702.dll",                      u"C:\\"                   },
        {L"\\\\server\\share\\QMXVRS_V11070702.dll",       u"\\\\server\\share"      },
        {L"\\\\?\\D:\\dd\\QMXVRS_V11070702.dll",           u"\\\\?\\D:\\dd"          },
        {L"QMXVRS_V11070702.dll",                          u""                       },
    };
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(com::module::folderOf(path), folder);
    }
}

// A host that only knows IDispatch reaches the data model by name, arguments by reference.
TEST(ComLateBinding, DataModelMembersByNameWithHostObjects) {
    substitute::Host host;
    host.load();
    HostBinding binding(host);
    auto d = dispatchOf(com::kClsidDataModel);
    auto kernel = toCom(host.kernel());
    auto cm = toCom(host.componentModel());
    substitute::Recorder::Suspend quiet(host.recorder());
    auto variable = toCom(host.library().Create({}, "Variable"));

    BSTR name = SysAllocString(L"no_such_item");
    IDispatch* obj = variable.get();
    // DISPPARAMS holds the arguments last to first: args[3] is the first parameter, the kernel,
    // args[2] the component model, then the name and Obj, both passed by reference.
    VARIANT args[4];
    V_VT(&args[3]) = VT_DISPATCH;
    V_DISPATCH(&args[3]) = kernel.get();
    V_VT(&args[2]) = VT_DISPATCH;
    V_DISPATCH(&args[2]) = cm.get();
    V_VT(&args[1]) = VT_BSTR | VT_BYREF;
    // The by-reference arguments point at local variables, so the member could write through them;
    // the check further down shows that Obj was left alone.
    V_BSTRREF(&args[1]) = &name;
    V_VT(&args[0]) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&args[0]) = &obj;
    DISPPARAMS params{args, nullptr, 4, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(d->Invoke(idOf(d.get(), L"ComputeVarAttrs"), IID_NULL, LOCALE_USER_DEFAULT,
                        DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(V_VT(&result), VT_DISPATCH);
    // The returned object is compared through fromCom, not by the address of the dispatch pointer.
    EXPECT_EQ(fromCom(V_DISPATCH(&result)), fromCom(variable.get())) << "Obj comes back";
    EXPECT_EQ(obj, variable.get());
    VariantClear(&result);

    // The same arguments are reused; result was cleared above, and the VT_BOOL left in it needs no
    // clearing before the next call.
    ASSERT_EQ(d->Invoke(idOf(d.get(), L"ComputeVarValidity"), IID_NULL, LOCALE_USER_DEFAULT,
                        DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(V_VT(&result), VT_BOOL);

    // A failure inside the member reaches a late-bound caller as an exception with the text.
    IDispatch* nothing = nullptr;
    // Only Obj changes, now a reference to a null dispatch pointer; the other three arguments stay
    // as they were.
    V_DISPATCHREF(&args[0]) = &nothing;
    // With an EXCEPINFO supplied, the member's failure comes back as DISP_E_EXCEPTION, carrying
    // its code and description.
    EXCEPINFO info{};
    EXPECT_EQ(d->Invoke(idOf(d.get(), L"ComputeVarValidity"), IID_NULL, LOCALE_USER_DEFAULT,
                        DISPATCH_METHOD, &params, &result, &info, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, host::runTimeError(host::RunTimeError::ObjectNotSet));
    EXPECT_EQ(take(info.bstrDescription), L"Obj is Nothing");
    // The caller frees every string in EXCEPINFO; name is freed last, because args[1] points at it
    // until here.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    SysFreeString(name);
}

} // namespace
} // namespace comtest
