// Class DDDataModel: the 23 data-model members through the host's IDDDataModel. Each member
// adapts the host's objects, calls the core and hands the results back; a failure of the core
// or of a host call becomes the member's failure with error information.
#include <algorithm>
#include <span>

#include "component/com/automation.h"
#include "component/com/class_factory.h"
#include "component/com/classes.h"
#include "component/com/direct_invoke.h"
#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"
#include "component/com/identifiers.h"
#include "component/com/settings.h"
#include "component/com/typed_dispatch.h"
#include "component/data_model.h"
#include "host_types.h"

namespace com {

namespace {

constexpr const wchar_t* kSource = L"QMXVRS_V11070702.DDDataModel";

using Core = component::DataModel;
using CompilerMember = host::Ref<host::Collection> (Core::*)();
using InitMember = void (Core::*)(const host::Ref<host::ComponentModel>&,
                                  const host::Ref<host::ItemList>&,
                                  const host::Ref<host::ItemList>&);
using AttributeMember = host::Ref<host::Object> (Core::*)(const host::Ref<host::Kernel>&,
                                                          const host::Ref<host::ComponentModel>&,
                                                          const std::u16string&,
                                                          host::Ref<host::Object>&);
using ValidityMember = bool (Core::*)(const host::Ref<host::Kernel>&,
                                      const host::Ref<host::ComponentModel>&, const std::u16string&,
                                      host::Ref<host::Object>&);
using ExecuteMember = void (Core::*)(const host::Ref<host::Kernel>&,
                                     const host::Ref<host::ComponentModel>&, const std::u16string&,
                                     host::Ref<host::Object>&, dd::VariantBool&);

// The identifiers the host's type library gives the objects passed to the data model are those
// of the host contract.
constexpr bool sameGuid(const GUID& a, const host::Guid& b) {
    return a.Data1 == b.data1 && a.Data2 == b.data2 && a.Data3 == b.data3 &&
           std::equal(b.data4.begin(), b.data4.end(), a.Data4);
}
static_assert(sameGuid(kIidKernel, host::Kernel::kIid));
static_assert(sameGuid(kIidComponentModel, host::ComponentModel::kIid));
static_assert(sameGuid(kIidItemList, host::ItemList::kIid));

// The host object passed for `argument` as the interface the core expects. Nothing stays
// Nothing: the core reports it where it needs the object. An object that does not offer the
// host's interface is refused at once, as a typed parameter of the host's language refuses it.
template <class T>
host::Ref<T> adapt(IDispatch* dispatch, std::u16string_view argument, Offer offer) {
    host::Ref<T> adapted = foreignAs<T>(dispatch, offer);
    if (!adapted && dispatch != nullptr) {
        wchar_t iid[40] = {};
        StringFromGUID2(toGuid(T::kIid), iid, 40);
        throw host::Error(host::kNoInterface,
                          u"Type mismatch: the object passed for " + std::u16string(argument) +
                              u" does not offer the host interface " + host::fromUtf8(T::kName) +
                              u" " + reinterpret_cast<const char16_t*>(iid));
    }
    return adapted;
}

// An object argument as passed, for naming the ones that were Nothing.
struct Passed {
    std::u16string_view name;
    const IDispatch* object;
};

// Runs a member. When it fails because an object was Nothing, the description also names the
// arguments that were passed as Nothing.
template <class F> HRESULT run(std::initializer_list<Passed> objects, F&& body) {
    const auto naming = [&] {
        try {
            body();
        } catch (const HostRaised&) {
            throw;
        } catch (const host::Error& error) {
            std::u16string nothing;
            for (const Passed& p : objects) {
                if (p.object == nullptr) {
                    nothing += (nothing.empty() ? u"" : u", ") + std::u16string(p.name);
                }
            }
            if (error.code() != host::kPointerError ||
                error.message() != u"Object variable not set (Nothing)" || nothing.empty()) {
                throw;
            }
            throw host::Error(error.code(),
                              error.message() + u": Nothing was passed for " + nothing);
        }
    };
    return guarded(kSource, kIidDataModel, naming, Codes::Automation);
}

// The Name argument as the core takes it: read into the object's own string, which keeps its
// room from call to call, so that a name costs no allocation once the longest has been seen. A
// call made while another is using the string (a host that calls the object again from within
// one of its host calls) reads the name into a string of its own.
class NameArgument {
  public:
    NameArgument(BSTR name, std::u16string& kept, bool& inUse)
        : inUse_(inUse), reused_(!inUse), own_(reused_ ? std::u16string() : text(name)),
          value_(reused_ ? kept : own_) {
        if (reused_) {
            kept.assign(textView(name));
            inUse_ = true;
        }
    }
    NameArgument(const NameArgument&) = delete;
    NameArgument& operator=(const NameArgument&) = delete;
    ~NameArgument() {
        if (reused_) {
            inUse_ = false;
        }
    }
    [[nodiscard]] const std::u16string& value() const noexcept { return value_; }

  private:
    bool& inUse_;
    bool reused_;
    std::u16string own_;
    const std::u16string& value_;
};

// The host interface the core asks Obj for, by the item kind the member computes. Obj is made as
// that interface's adapter at once when the object offers it, so that the core's query finds it
// without a second object; any other query still goes through the object as before.
struct ObjRow {
    host::ItemKind kind;
    host::Guid iid;
};
constexpr ObjRow kObjInterfaces[] = {
    {host::kVariableKind,        host::Variable::kIid       },
    {host::kCommandKind,         host::Command::kIid        },
    {host::kMenuKind,            host::Menu::kIid           },
    {host::kMethodKind,          host::Method::kIid         },
    {host::kRefreshRelationKind, host::RefreshRelation::kIid},
    {host::kUnitRelationKind,    host::UnitRelation::kIid   },
    {host::kItemArrayKind,       host::ItemArray::kIid      },
    {host::kCollectionKind,      host::ItemCollection::kIid },
};
constexpr const host::Guid* objInterface(host::ItemKind kind) {
    for (const ObjRow& row : kObjInterfaces) {
        if (row.kind == kind) {
            return &row.iid;
        }
    }
    return nullptr;
}

// Obj passed by reference: read on entry, written back only when the core replaced it.
class ObjArgument {
  public:
    explicit ObjArgument(IDispatch** obj, const host::Guid* likely = nullptr)
        : obj_(obj),
          original_(likely != nullptr ? foreignObject(*obj, *likely) : foreignObject(*obj)),
          current_(original_) {}
    host::Ref<host::Object>& value() { return current_; }
    void writeBack() {
        if (current_ != original_) {
            IDispatch* fresh = toDispatch(current_);
            if (*obj_ != nullptr) {
                (*obj_)->Release();
            }
            *obj_ = fresh;
        }
    }

  private:
    IDispatch** obj_;
    host::Ref<host::Object> original_;
    host::Ref<host::Object> current_;
};

// ---- calls by dispatch id, made directly (direct_invoke.h) ----

using direct::arg;
using direct::Kind;
using direct::Objects;
using direct::Param;

// Each shape's parameters as the host's type library declares them.
constexpr Param kInitParams[] = {
    {Kind::Object, &kIidComponentModel},
    {Kind::Object, &kIidItemList      },
    {Kind::Object, &kIidItemList      },
};
constexpr Param kComputeParams[] = {
    {Kind::Object,    &kIidKernel        },
    {Kind::Object,    &kIidComponentModel},
    {Kind::TextRef,   nullptr            },
    {Kind::ObjectRef, nullptr            },
};
constexpr Param kExecuteParams[] = {
    {Kind::Object,    &kIidKernel        },
    {Kind::Object,    &kIidComponentModel},
    {Kind::TextRef,   nullptr            },
    {Kind::ObjectRef, nullptr            },
    {Kind::BoolRef,   nullptr            },
};

class DataModel final
    : public TypedDispatch<DataModel, IDDDataModel, kHostTypesLibId, kIidDataModelDefault> {
  public:
    // Calls by dispatch id with exactly the declared arguments go to the member directly; the
    // others to DispInvoke (TypedDispatch::Invoke). Defined below the table of members.
    [[nodiscard]] bool callsDirectly(DISPID id, WORD flags, const DISPPARAMS& params) const;
    HRESULT invokeDirectly(DISPID id, DISPPARAMS& params, VARIANT* result, EXCEPINFO* info);

    // The members of IDDDataModel, from their table: each adapts the host's objects and
    // forwards to the core's member of the same name.
#define DATA_MODEL_COMPILER(member)                                                                \
    HRESULT STDMETHODCALLTYPE member(IDispatch** result) override {                                \
        return compiler(&Core::member, result);                                                    \
    }
#define DATA_MODEL_INIT(member, entry)                                                             \
    HRESULT STDMETHODCALLTYPE member(ComponentModel* m, ItemList* c, ItemList* r) override {       \
        return init(&Core::member, m, c, r, Offer::Ask);                                           \
    }
#define DATA_MODEL_ATTRIBUTES(member, kind, entry)                                                 \
    HRESULT STDMETHODCALLTYPE member(Kernel* k, ComponentModel* m, BSTR* name, IDispatch** obj,    \
                                     IDispatch** result) override {                                \
        return attribute(&Core::member, kind, k, m, name, obj, result, Offer::Ask);                \
    }
#define DATA_MODEL_EXECUTE(member, kind, entry)                                                    \
    HRESULT STDMETHODCALLTYPE member(Kernel* k, ComponentModel* m, BSTR* name, IDispatch** obj,    \
                                     VARIANT_BOOL* inAbort) override {                             \
        return execute(&Core::member, k, m, name, obj, inAbort, Offer::Ask);                       \
    }
#define DATA_MODEL_VALIDITY(member, kind, entry, interface)                                        \
    HRESULT STDMETHODCALLTYPE member(Kernel* k, ComponentModel* m, BSTR* name, IDispatch** obj,    \
                                     VARIANT_BOOL* result) override {                              \
        return validity(&Core::member, kind, k, m, name, obj, result, Offer::Ask);                 \
    }
#include "component/data_model_members.def"

    // What each member does, called by the members above, whose objects are still to be asked
    // for their interfaces, and by a call by dispatch id, which has asked them already.
    HRESULT compiler(CompilerMember member, IDispatch** result) {
        if (result == nullptr) {
            return E_POINTER;
        }
        *result = nullptr;
        return guarded(
            kSource, kIidDataModel, [&] { *result = toDispatch((core_.*member)()); },
            Codes::Automation);
    }

    HRESULT execute(ExecuteMember member, Kernel* k, ComponentModel* m, BSTR* name, IDispatch** obj,
                    VARIANT_BOOL* inAbort, Offer offer) {
        if (name == nullptr || obj == nullptr || inAbort == nullptr) {
            return E_POINTER;
        }
        return run(
            {
                {u"Kernel",         k   },
                {u"ComponentModel", m   },
                {u"Obj",            *obj}
        },
            [&] {
                ObjArgument o(obj);
                const NameArgument named(*name, name_, nameInUse_);
                dd::VariantBool abort = *inAbort;
                (core_.*member)(adapt<host::Kernel>(k, u"Kernel", offer),
                                adapt<host::ComponentModel>(m, u"ComponentModel", offer),
                                named.value(), o.value(), abort);
                *inAbort = abort;
                o.writeBack();
            });
    }

    HRESULT init(InitMember member, ComponentModel* m, ItemList* c, ItemList* r, Offer offer) {
        return run(
            {
                {u"ComponentModel", m},
                {u"CommandList",    c},
                {u"RelationList",   r}
        },
            [&] {
                (core_.*member)(adapt<host::ComponentModel>(m, u"ComponentModel", offer),
                                adapt<host::ItemList>(c, u"CommandList", offer),
                                adapt<host::ItemList>(r, u"RelationList", offer));
            });
    }

    HRESULT attribute(AttributeMember member, host::ItemKind kind, Kernel* k, ComponentModel* m,
                      BSTR* name, IDispatch** obj, IDispatch** result, Offer offer) {
        if (name == nullptr || obj == nullptr || result == nullptr) {
            return E_POINTER;
        }
        *result = nullptr;
        return run(
            {
                {u"Kernel",         k   },
                {u"ComponentModel", m   },
                {u"Obj",            *obj}
        },
            [&] {
                ObjArgument o(obj, objInterface(kind));
                const NameArgument named(*name, name_, nameInUse_);
                host::Ref<host::Object> filled =
                    (core_.*member)(adapt<host::Kernel>(k, u"Kernel", offer),
                                    adapt<host::ComponentModel>(m, u"ComponentModel", offer),
                                    named.value(), o.value());
                IDispatch* out = toDispatch(filled);
                o.writeBack();
                *result = out;
            });
    }

    HRESULT validity(ValidityMember member, host::ItemKind kind, Kernel* k, ComponentModel* m,
                     BSTR* name, IDispatch** obj, VARIANT_BOOL* result, Offer offer) {
        if (name == nullptr || obj == nullptr || result == nullptr) {
            return E_POINTER;
        }
        *result = VARIANT_FALSE;
        return run(
            {
                {u"Kernel",         k   },
                {u"ComponentModel", m   },
                {u"Obj",            *obj}
        },
            [&] {
                ObjArgument o(obj, objInterface(kind));
                const NameArgument named(*name, name_, nameInUse_);
                const bool valid =
                    (core_.*member)(adapt<host::Kernel>(k, u"Kernel", offer),
                                    adapt<host::ComponentModel>(m, u"ComponentModel", offer),
                                    named.value(), o.value());
                o.writeBack();
                *result = valid ? VARIANT_TRUE : VARIANT_FALSE;
            });
    }

  private:
    ComLibrary library_;
    Core core_{library_, readSettings()};
    std::u16string name_; // the Name argument, its room kept (NameArgument)
    bool nameInUse_ = false;
};

// Each shape's call of the member's work with the arguments matches() has checked and the
// objects as the interfaces they were asked for.
using Call = HRESULT (*)(DataModel& self, DISPPARAMS& call, const Objects& objects,
                         VARIANT* result);

template <CompilerMember Member>
HRESULT compilerCall(DataModel& self, DISPPARAMS& /*call*/, const Objects& /*objects*/,
                     VARIANT* result) {
    IDispatch* out = nullptr;
    const HRESULT hr = self.compiler(Member, &out);
    direct::giveResult(result, out);
    return hr;
}
template <InitMember Member>
HRESULT initCall(DataModel& self, DISPPARAMS& /*call*/, const Objects& objects,
                 VARIANT* /*result*/) {
    return self.init(Member, objects.at<ComponentModel>(0), objects.at<ItemList>(1),
                     objects.at<ItemList>(2), Offer::Answered);
}
template <AttributeMember Member, host::ItemKind Kind>
HRESULT attributeCall(DataModel& self, DISPPARAMS& call, const Objects& objects, VARIANT* result) {
    IDispatch* out = nullptr;
    const HRESULT hr = self.attribute(Member, Kind, objects.at<Kernel>(0),
                                      objects.at<ComponentModel>(1), V_BSTRREF(&arg(call, 2)),
                                      V_DISPATCHREF(&arg(call, 3)), &out, Offer::Answered);
    direct::giveResult(result, out);
    return hr;
}
template <ExecuteMember Member>
HRESULT executeCall(DataModel& self, DISPPARAMS& call, const Objects& objects,
                    VARIANT* /*result*/) {
    return self.execute(Member, objects.at<Kernel>(0), objects.at<ComponentModel>(1),
                        V_BSTRREF(&arg(call, 2)), V_DISPATCHREF(&arg(call, 3)),
                        V_BOOLREF(&arg(call, 4)), Offer::Answered);
}
template <ValidityMember Member, host::ItemKind Kind>
HRESULT validityCall(DataModel& self, DISPPARAMS& call, const Objects& objects, VARIANT* result) {
    VARIANT_BOOL valid = VARIANT_FALSE;
    const HRESULT hr = self.validity(Member, Kind, objects.at<Kernel>(0),
                                     objects.at<ComponentModel>(1), V_BSTRREF(&arg(call, 2)),
                                     V_DISPATCHREF(&arg(call, 3)), &valid, Offer::Answered);
    direct::giveResult(result, valid);
    return hr;
}

struct DirectMember {
    std::span<const Param> params;
    Call call;
};

// The members in the order of the host's interface, whose type library numbers them from
// kFirstDispid on.
constexpr DISPID kFirstDispid = 0x60030000;
constexpr DirectMember kDirectMembers[] = {
#define DATA_MODEL_COMPILER(member) {{}, &compilerCall<&Core::member>},
#define DATA_MODEL_INIT(member, entry) {kInitParams, &initCall<&Core::member>},
#define DATA_MODEL_ATTRIBUTES(member, kind, entry)                                                 \
    {kComputeParams, &attributeCall<&Core::member, kind>},
#define DATA_MODEL_EXECUTE(member, kind, entry) {kExecuteParams, &executeCall<&Core::member>},
#define DATA_MODEL_VALIDITY(member, kind, entry, interface)                                        \
    {kComputeParams, &validityCall<&Core::member, kind>},
#include "component/data_model_members.def"
};
static_assert(std::size(kDirectMembers) == 23, "IDDDataModel has 23 members");

const DirectMember* directMember(DISPID id) {
    const auto index = static_cast<std::size_t>(id) - static_cast<std::size_t>(kFirstDispid);
    return id >= kFirstDispid && index < std::size(kDirectMembers) ? &kDirectMembers[index]
                                                                   : nullptr;
}

bool DataModel::callsDirectly(DISPID id, WORD flags, const DISPPARAMS& params) const {
    const DirectMember* member = directMember(id);
    return member != nullptr && direct::matches(flags, params, member->params);
}

// Asks each object for its declared interface as DispInvoke does, then calls the member's work,
// which need not ask again.
HRESULT DataModel::invokeDirectly(DISPID id, DISPPARAMS& params, VARIANT* result, EXCEPINFO* info) {
    const DirectMember& member = *directMember(id);
    Objects objects;
    HRESULT hr = objects.query(params, member.params);
    if (FAILED(hr)) {
        return hr;
    }
    hr = member.call(*this, params, objects, result);
    return FAILED(hr) ? direct::raised(hr, info) : hr;
}

} // namespace

IClassFactory& dataModelFactory() noexcept {
    static constinit ClassFactory<DataModel> factory;
    return factory;
}

} // namespace com
