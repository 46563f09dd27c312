// The COM tests' dispatch wrapper for native host objects: the substitute host's objects reach
// the component through IDispatch, each answered from the table of its interface's members
// (its shape). Linked into the tests only; the product makes no such wrapper.
#include <windows.h>

#include <oleauto.h>

#include <vector>

#include "component/com/com_object.h"
#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"
#include "host/shared.h"

namespace com {

namespace {

std::vector<const Shape*>& shapes();

// The argument coerced to `type`, as automation coerces arguments.
Value coerce(VARIANT& v, VARTYPE type) {
    Value out;
    const HRESULT hr = VariantChangeType(&out, &followRef(v), 0, type);
    if (FAILED(hr)) {
        throw host::Error(static_cast<std::int32_t>(hr), u"Type mismatch in an argument");
    }
    return out;
}

class Stub final : public RefCounted<Stub, NativeWrapper> {
  public:
    Stub(host::Ref<host::Object> target, const Shape& shape)
        : target_(std::move(target)), shape_(shape), iid_(toGuid(shape.iid)) {
        wrapperCreated(this);
    }
    ~Stub() override { wrapperDestroyed(this); }
    Stub(const Stub&) = delete;
    Stub& operator=(const Stub&) = delete;

    [[nodiscard]] host::Ref<host::Object> native() const override { return target_; }

    // Besides IDispatch and the wrappers' identifier: the interface of its shape, and every
    // host interface the object offers (as a native object would answer query<T>).
    void* moreInterfaces(REFIID iid) {
        if (iid == iid_) {
            return static_cast<IDispatch*>(this);
        }
        for (const Shape* shape : shapes()) {
            if (iid == toGuid(shape->iid) && shape->offeredBy(*target_)) {
                return static_cast<IDispatch*>(this);
            }
        }
        return nullptr;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/,
                                          ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* names, UINT count,
                                            LCID /*lcid*/, DISPID* ids) override {
        if (names == nullptr || ids == nullptr || count == 0) {
            return E_POINTER;
        }
        HRESULT hr = S_OK;
        ids[0] = idOf(reinterpret_cast<const char16_t*>(names[0]));
        if (ids[0] == DISPID_UNKNOWN) {
            hr = DISP_E_UNKNOWNNAME;
        }
        for (UINT i = 1; i < count; ++i) { // named arguments are not supported
            ids[i] = DISPID_UNKNOWN;
            hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID /*iid*/, LCID /*lcid*/, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* /*argError*/) override {
        if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr) ||
            (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr) ||
            params->cNamedArgs > params->cArgs) {
            return E_POINTER;
        }
        if (result != nullptr) {
            VariantInit(result);
        }
        if (id == DISPID_NEWENUM) {
            if (shape_.enumerate == nullptr || result == nullptr) {
                return DISP_E_MEMBERNOTFOUND;
            }
            return run(info, [&] {
                V_VT(result) = VT_UNKNOWN;
                V_UNKNOWN(result) = newEnumerator(shape_.enumerate(*target_));
                return S_OK;
            });
        }
        const Member* member = find(id, flags);
        if (member == nullptr) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return run(info, [&] { return member->invoke(*target_, *params, result); });
    }

  private:
    DISPID idOf(std::u16string_view name) const {
        if (sameName(name, u"_NewEnum") && shape_.enumerate != nullptr) {
            return DISPID_NEWENUM;
        }
        for (std::size_t i = 0; i < shape_.members.size(); ++i) {
            if (sameName(shape_.members[i].name, name)) {
                return static_cast<DISPID>(i + 1);
            }
        }
        return DISPID_UNKNOWN;
    }
    // Automation names are matched without regard to case.
    static bool sameName(std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
            if (lower(a[i]) != lower(b[i])) {
                return false;
            }
        }
        return true;
    }
    // The member with that id's name reached the way the caller asks; a let may reach a set
    // and the other way round, as automation clients mix them.
    const Member* find(DISPID id, WORD flags) const {
        if (id < 1 || static_cast<std::size_t>(id) > shape_.members.size()) {
            return nullptr;
        }
        const std::u16string_view name = shape_.members[id - 1].name;
        const Member* fallback = nullptr;
        for (const Member& m : shape_.members) {
            if (m.name != name) {
                continue;
            }
            if ((m.access & flags) != 0) {
                return &m;
            }
            const WORD puts = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
            if ((m.access & puts) != 0 && (flags & puts) != 0) {
                fallback = &m;
            }
        }
        return fallback;
    }
    template <class F> static HRESULT run(EXCEPINFO* info, F&& body) noexcept {
        try {
            return body();
        } catch (const host::Error& error) {
            // No C++ allocation here: the strings are made by the system allocator, and a
            // description that cannot be made is left out.
            if (info != nullptr) {
                *info = EXCEPINFO{};
                info->bstrSource = SysAllocString(L"Host");
                info->bstrDescription =
                    SysAllocStringLen(reinterpret_cast<const OLECHAR*>(error.message().data()),
                                      static_cast<UINT>(error.message().size()));
                info->scode = error.code() < 0 ? error.code() : E_FAIL;
            }
            return DISP_E_EXCEPTION;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    host::Ref<host::Object> target_;
    const Shape& shape_;
    GUID iid_;
};

// ---- other native collections (the component's own has its automation class) ----

// Add(Item, [Key]): the key may be left out.
HRESULT collectionAdd(host::Object& target, DISPPARAMS& params, VARIANT* /*result*/) {
    if (params.cArgs < 1 || params.cArgs > 2) {
        return DISP_E_BADPARAMCOUNT;
    }
    auto& self = dynamic_cast<host::Collection&>(target);
    const VARIANT& item = params.rgvarg[params.cArgs - 1];
    host::Variant key;
    if (params.cArgs == 2) {
        const VARIANT& k = params.rgvarg[0];
        const bool missing = V_VT(&k) == VT_ERROR && V_ERROR(&k) == DISP_E_PARAMNOTFOUND;
        if (!missing) {
            key = fromVariant(k);
        }
    }
    self.Add(fromVariant(item), key);
    return S_OK;
}

std::vector<host::Variant> enumerateCollection(host::Object& target) {
    return dynamic_cast<host::Collection&>(target).Enumerate();
}

constexpr Member kCollectionMembers[] = {
    {u"Add",  DISPATCH_METHOD,                        &collectionAdd                  },
    {u"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, &invoke<&host::Collection::Item>},
    getter<&host::Collection::get_Count>(u"Count"),
};

const Shape kCollectionShape{host::Collection::kIid, &offers<host::Collection>, kCollectionMembers,
                             &enumerateCollection};

std::vector<const Shape*>& shapes() {
    static std::vector<const Shape*> known{&kCollectionShape};
    return known;
}

} // namespace

// ---- arguments ----

template <> In<std::int32_t>::In(VARIANT& v) : value_(V_I4(&coerce(v, VT_I4))) {}
template <> In<std::int16_t>::In(VARIANT& v) : value_(V_I2(&coerce(v, VT_I2))) {}
template <> In<std::uint8_t>::In(VARIANT& v) : value_(V_UI1(&coerce(v, VT_UI1))) {}
template <> In<float>::In(VARIANT& v) : value_(V_R4(&coerce(v, VT_R4))) {}
template <> In<double>::In(VARIANT& v) : value_(V_R8(&coerce(v, VT_R8))) {}
template <> In<bool>::In(VARIANT& v) : value_(V_BOOL(&coerce(v, VT_BOOL)) != VARIANT_FALSE) {}
template <> In<std::u16string>::In(VARIANT& v) : value_(text(V_BSTR(&coerce(v, VT_BSTR)))) {}

In<host::Variant>::In(VARIANT& v) {
    if ((V_VT(&v) & VT_BYREF) != 0) {
        // The caller's variable: the member works on a copy, written back afterwards.
        target_ = &v;
        inner_ = fromVariant(v);
        passed_ = host::ByRef{&inner_};
    } else {
        passed_ = fromVariant(v);
    }
}

void In<host::Variant>::writeBack() {
    if (target_ == nullptr) {
        return;
    }
    if (V_VT(target_) == (VT_BYREF | VT_VARIANT)) {
        VARIANT* to = V_VARIANTREF(target_);
        VariantClear(to);
        toVariant(inner_, *to);
        return;
    }
    // A typed by-reference argument (VT_R4 | VT_BYREF, ...) keeps its type.
    Value fresh;
    toVariant(inner_, fresh.get());
    Value typed;
    const VARTYPE type = V_VT(target_) & ~VT_BYREF;
    if (FAILED(VariantChangeType(&typed, &fresh, 0, type))) {
        throw host::Error(host::kTypeMismatch, u"Type mismatch writing back an argument");
    }
    switch (type) {
    case VT_I2:
        *V_I2REF(target_) = V_I2(&typed);
        break;
    case VT_I4:
        *V_I4REF(target_) = V_I4(&typed);
        break;
    case VT_UI1:
        *V_UI1REF(target_) = V_UI1(&typed);
        break;
    case VT_R4:
        *V_R4REF(target_) = V_R4(&typed);
        break;
    case VT_R8:
        *V_R8REF(target_) = V_R8(&typed);
        break;
    case VT_BOOL:
        *V_BOOLREF(target_) = V_BOOL(&typed);
        break;
    case VT_BSTR:
        SysFreeString(*V_BSTRREF(target_));
        *V_BSTRREF(target_) = V_BSTR(&typed);
        V_VT(&typed) = VT_EMPTY; // ownership moved to the caller
        break;
    default:
        break; // other by-reference types keep their value
    }
}

void addShape(const Shape& shape) {
    shapes().push_back(&shape);
}

IDispatch* nativeDispatch(const host::Ref<host::Object>& object) {
    for (const Shape* shape : shapes()) {
        if (shape->offeredBy(*object)) {
            return create<Stub>(object, *shape);
        }
    }
    throw host::Error(host::kNoInterface, u"The object " + host::fromUtf8(object->TypeName()) +
                                              u" cannot be passed through automation");
}

} // namespace com
