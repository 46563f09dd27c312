/*
 * Converts values between host::Variant and COM's VARIANT and BSTR, and turns failures into
 * HRESULTs with error information. fromVariant first follows by-reference chains with followRef,
 * then maps each plain automation type directly, reads one-dimensional VT_I4 or VT_VARIANT arrays
 * into host::ArrayI4, and converts other numbers with VariantChangeType. toVariant goes the other
 * way, and objectToVariant hands a Boxed value back exactly as it was stored. keepVariant decides
 * between reading a value plainly and boxing it. The fail overloads leave error information on the
 * thread, and automationCode maps the component's own codes to run-time errors unless the error is
 * HostRaised.
 */
#include "component/com/automation.h"

#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"

#include <cstdint>
#include <limits>

namespace com {

// The length comes from SysStringLen and not from a search for a terminator, so embedded NUL
// characters are kept in the view.
std::u16string_view textView(BSTR value) {
    if (value == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char16_t*>(value), SysStringLen(value)};
}

std::u16string text(BSTR value) {
    return std::u16string(textView(value));
}

// SysAllocStringLen copies exactly value.size() units. A null result counts as out of memory only
// for non-empty text, because a null BSTR already reads as empty text (see textView).
BSTR newBstr(std::u16string_view value) {
    BSTR out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()),
                                 static_cast<UINT>(value.size()));
    if (out == nullptr && !value.empty()) {
        throw std::bad_alloc();
    }
    return out;
}

IDispatch* toDispatch(const host::Ref<host::Object>& object) {
    return dispatchFor(object);
}

host::Ref<host::Object> fromDispatch(IDispatch* dispatch) {
    return foreignObject(dispatch);
}

// The value is dereferenced first, so a by-reference host value is written as the value it refers
// to. Empty and ByRef leave `out` as VT_EMPTY.
void toVariant(const host::Variant& value, VARIANT& out) {
    emptyVariant(out);
    using K = host::Variant::Kind;
    const host::Variant& v = value.deref();
    switch (v.kind()) {
    case K::Empty:
    case K::ByRef:
        return;
    case K::Null:
        V_VT(&out) = VT_NULL;
        return;
    case K::I2:
        V_VT(&out) = VT_I2;
        V_I2(&out) = v.as<std::int16_t>();
        return;
    case K::I4:
        V_VT(&out) = VT_I4;
        V_I4(&out) = v.as<std::int32_t>();
        return;
    case K::UI1:
        V_VT(&out) = VT_UI1;
        V_UI1(&out) = v.as<std::uint8_t>();
        return;
    case K::R4:
        V_VT(&out) = VT_R4;
        V_R4(&out) = v.as<float>();
        return;
    case K::R8:
        V_VT(&out) = VT_R8;
        V_R8(&out) = v.as<double>();
        return;
    case K::Bool:
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = v.as<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    // The BSTR is allocated before the type is set, so if newBstr throws, `out` is still VT_EMPTY
    // and holds nothing to free.
    case K::String:
        V_BSTR(&out) = newBstr(v.as<std::u16string>());
        V_VT(&out) = VT_BSTR;
        return;
    case K::Object:
        objectToVariant(v.as<host::Ref<host::Object>>().get(), out);
        return;
    // The vector always has lower bound 0: {5, 7} becomes elements 0 and 1. If filling fails, the
    // array is destroyed before the throw and `out` stays empty.
    case K::I4Array: {
        const auto& items = v.as<host::ArrayI4>();
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(items.size()));
        if (array == nullptr) {
            throw std::bad_alloc();
        }
        for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
            std::int32_t item = items[static_cast<std::size_t>(i)];
            const HRESULT hr = SafeArrayPutElement(array, &i, &item);
            if (FAILED(hr)) {
                SafeArrayDestroy(array);
                throw host::Error(static_cast<std::int32_t>(hr), u"An array cannot be filled");
            }
        }
        V_VT(&out) = VT_ARRAY | VT_I4;
        V_ARRAY(&out) = array;
        return;
    }
    }
}

// VariantCopy gives `out` a copy of its own, so the Boxed object keeps its value for the next
// call. Every other object goes out as VT_DISPATCH.
void objectToVariant(host::Object* object, VARIANT& out) {
    if (const Boxed* boxed = Boxed::of(object)) {
        const HRESULT hr = VariantCopy(&out, const_cast<VARIANT*>(&boxed->value()));
        if (FAILED(hr)) {
            throw host::Error(static_cast<std::int32_t>(hr), u"The value cannot be copied");
        }
        return;
    }
    V_DISPATCH(&out) = toDispatch(host::Ref<host::Object>::share(object));
    V_VT(&out) = VT_DISPATCH;
}

namespace {

// The loop in followRef follows at most nine VT_BYREF | VT_VARIANT links: depths 0 through 8 are
// followed, and a tenth link throws. A variant that refers to itself therefore fails instead of
// looping forever.
constexpr int kMaxRefDepth = 8;

// Turns a failed HRESULT into a host::Error that carries that HRESULT as its code, so callers see
// the system's own failure.
void check(HRESULT hr, std::u16string_view what) {
    if (FAILED(hr)) {
        throw host::Error(static_cast<std::int32_t>(hr), std::u16string(what));
    }
}

// A one-dimensional array whose elements are what the VARIANT says they are: the element
// type is read from the array itself, so a VT_ARRAY | VT_I4 whose array holds wider elements
// is refused instead of copied over a 4-byte local.
host::ArrayI4 readArray(SAFEARRAY* array, VARTYPE declared) {
    // A null pointer or an array of any rank other than 1 is refused before any bounds are read.
    if (array == nullptr || SafeArrayGetDim(array) != 1) {
        throw host::Error(host::kTypeMismatch, u"Only one-dimensional arrays are supported");
    }
    VARTYPE held = VT_EMPTY;
    check(SafeArrayGetVartype(array, &held), u"The array's element type is unknown");
    // The element size must match the declared type as well: 4 bytes for VT_I4, sizeof(VARIANT)
    // for VT_VARIANT. SafeArrayGetElement then writes exactly one local's worth of bytes.
    const UINT size = SafeArrayGetElemsize(array);
    const bool fits = held == declared &&
                      (declared == VT_I4 ? size == sizeof(std::int32_t) : size == sizeof(VARIANT));
    if (!fits) {
        throw host::Error(host::kTypeMismatch, u"The array does not hold the declared elements");
    }
    LONG low = 0;
    LONG high = -1;
    check(SafeArrayGetLBound(array, 1, &low), u"The array's bounds are unknown");
    check(SafeArrayGetUBound(array, 1, &high), u"The array's bounds are unknown");
    // The upper bound is the lower bound plus the count less one in 32-bit arithmetic, so the
    // count is their difference plus one in the same arithmetic, also where the upper bound
    // wrapped (an array reaching past the largest index, or an empty one at the smallest).
    const auto count = static_cast<std::uint32_t>(static_cast<std::uint32_t>(high) -
                                                  static_cast<std::uint32_t>(low) + 1U);
    // Example: low 2147483647 with count 2 puts the last index at 2147483648, beyond LONG, so the
    // array is refused. After this check, low + k fits in a LONG for every k.
    if (count > 0 && std::int64_t{low} + (count - 1) > std::numeric_limits<LONG>::max()) {
        throw host::Error(host::kInvalidArg, u"The array reaches past the largest index");
    }
    host::ArrayI4 out;
    for (std::uint32_t k = 0; k < count; ++k) {
        LONG i = static_cast<LONG>(std::int64_t{low} + k);
        if (declared == VT_I4) {
            std::int32_t item = 0;
            check(SafeArrayGetElement(array, &i, &item), u"An array element cannot be read");
            out.push_back(item);
        } else {
            // Each element is copied into a Value, which is cleared when the iteration ends. It is
            // then converted to VT_I4 after following any reference, so a VARIANT holding the text
            // "12" gives 12.
            Value item;
            check(SafeArrayGetElement(array, &i, &item), u"An array element cannot be read");
            Value number;
            if (FAILED(VariantChangeType(&number, &followRef(item.get()), 0, VT_I4))) {
                throw host::Error(host::kTypeMismatch, u"An array element is not a number");
            }
            out.push_back(static_cast<std::int32_t>(V_I4(&number)));
        }
    }
    return out;
}

} // namespace

// A typed by-reference value is returned still marked VT_BYREF, and its readers dereference its
// pointer. Only VT_BYREF | VT_VARIANT links are followed further. A value that is not by-reference
// comes back as itself.
const VARIANT& followRef(const VARIANT& value) {
    const VARIANT* v = &value;
    for (int depth = 0; (V_VT(v) & VT_BYREF) != 0; ++depth) {
        if (V_BYREF(v) == nullptr || depth > kMaxRefDepth) {
            throw host::Error(host::kInvalidArg, u"Invalid by-reference value");
        }
        if (V_VT(v) != (VT_BYREF | VT_VARIANT)) {
            return *v; // a typed by-reference value, its pointer checked
        }
        v = V_VARIANTREF(v);
    }
    return *v;
}

// The non-const overload reuses the const walk. The result points into the caller's own VARIANT or
// into what that VARIANT refers to, so it can be written through.
VARIANT& followRef(VARIANT& value) {
    return const_cast<VARIANT&>(followRef(static_cast<const VARIANT&>(value)));
}

// After followRef, `v` is either a plain value or a typed reference. `ref` selects the pointer
// accessor, so both forms of each type read the same way.
host::Variant fromVariant(const VARIANT& value) {
    const VARIANT* v = &followRef(value);
    const VARTYPE type = V_VT(v);
    const bool ref = (type & VT_BYREF) != 0;
    switch (type & ~VT_BYREF) {
    case VT_EMPTY:
        return host::Empty{};
    case VT_NULL:
        return host::Null{};
    case VT_I2:
        return ref ? *V_I2REF(v) : V_I2(v);
    case VT_I4:
        return static_cast<std::int32_t>(ref ? *V_I4REF(v) : V_I4(v));
    case VT_UI1:
        return ref ? *V_UI1REF(v) : V_UI1(v);
    case VT_R4:
        return ref ? *V_R4REF(v) : V_R4(v);
    case VT_R8:
        return ref ? *V_R8REF(v) : V_R8(v);
    // Any value other than VARIANT_FALSE counts as true, not just VARIANT_TRUE.
    case VT_BOOL:
        return (ref ? *V_BOOLREF(v) : V_BOOL(v)) != VARIANT_FALSE;
    case VT_BSTR:
        return text(ref ? *V_BSTRREF(v) : V_BSTR(v));
    case VT_DISPATCH:
        return fromDispatch(ref ? *V_DISPATCHREF(v) : V_DISPATCH(v));
    // A null IUnknown is Nothing. Any other IUnknown must give IDispatch through QueryInterface,
    // and Ptr releases that reference when the case ends.
    case VT_UNKNOWN: {
        IUnknown* unknown = ref ? *V_UNKNOWNREF(v) : V_UNKNOWN(v);
        if (unknown == nullptr) {
            return host::Ref<host::Object>();
        }
        Ptr<IDispatch> d;
        if (FAILED(unknown->QueryInterface(IID_IDispatch, d.outVoid()))) {
            throw host::Error(host::kNoInterface, u"The object does not offer IDispatch");
        }
        return fromDispatch(d.get());
    }
    // The declared element type is the base type without VT_ARRAY: VT_ARRAY | VT_VARIANT gives
    // VT_VARIANT, and readArray checks it against what the array itself holds.
    case VT_ARRAY | VT_I4:
    case VT_ARRAY | VT_VARIANT:
        return readArray(ref ? *V_ARRAYREF(v) : V_ARRAY(v), (type & ~VT_BYREF) & ~VT_ARRAY);
    default: {
        if ((type & (VT_ARRAY | VT_VECTOR)) != 0) {
            throw host::Error(host::kTypeMismatch, u"An array of an unsupported type");
        }
        // Other numbers (VT_INT, VT_I1, VT_CY, VT_DATE, ...) as automation converts them.
        Value number;
        // VT_I4 is tried before VT_R8, so a whole number that fits stays an integer. A VT_I8
        // holding 5000000000 overflows VT_I4 and is returned as the double 5e9 instead.
        if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(v), 0, VT_I4))) {
            return static_cast<std::int32_t>(V_I4(&number));
        }
        if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(v), 0, VT_R8))) {
            return V_R8(&number);
        }
        throw host::Error(host::kTypeMismatch, u"A value of an unsupported type");
    }
    }
}

// The code is returned even when the error object cannot be created, so a caller always gets the
// failure code, with or without a description. SetErrorInfo replaces the thread's current error
// information.
HRESULT fail(HRESULT code, const char16_t* description, const wchar_t* source,
             REFIID iid) noexcept {
    Ptr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(create.out()))) {
        // The interfaces take non-const strings but only read them.
        create->SetGUID(iid);
        create->SetSource(const_cast<LPOLESTR>(source));
        create->SetDescription(const_cast<LPOLESTR>(reinterpret_cast<LPCOLESTR>(description)));
        Ptr<IErrorInfo> info;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.outVoid()))) {
            SetErrorInfo(0, info.get());
        }
    }
    return code;
}

namespace {

using host::RunTimeError;

// The component's own failure codes and the run-time errors a host written in the host's
// automation language expects for them.
struct CodeRow {
    HRESULT code;
    RunTimeError error;
};
// The table is searched linearly, and the first row whose HRESULT matches is used.
constexpr CodeRow kRunTimeErrors[] = {
    {E_POINTER,             RunTimeError::ObjectNotSet          }, // Nothing where an object is needed
    {E_NOINTERFACE,         RunTimeError::TypeMismatch          }, // an object of the wrong class
    {DISP_E_TYPEMISMATCH,   RunTimeError::TypeMismatch          },
    {DISP_E_OVERFLOW,       RunTimeError::Overflow              },
    {E_INVALIDARG,          RunTimeError::InvalidProcedureCall  },
    {E_OUTOFMEMORY,         RunTimeError::OutOfMemory           },
    {DISP_E_UNKNOWNNAME,    RunTimeError::NoSuchPropertyOrMethod}, // a host object lacks a member
    {DISP_E_MEMBERNOTFOUND, RunTimeError::NoSuchPropertyOrMethod},
    {REGDB_E_CLASSNOTREG,   RunTimeError::CannotCreateObject    },
};

} // namespace

// A code of zero or above is not a failure HRESULT and becomes E_FAIL. A HostRaised error keeps
// its code unchanged. Otherwise E_INVALIDARG, for example, becomes the InvalidProcedureCall
// run-time error, and codes not in the table pass through.
HRESULT automationCode(const host::Error& error) noexcept {
    const HRESULT code = error.code() < 0 ? static_cast<HRESULT>(error.code()) : E_FAIL;
    if (dynamic_cast<const HostRaised*>(&error) != nullptr) {
        return code;
    }
    for (const CodeRow& row : kRunTimeErrors) {
        if (row.code == code) {
            return host::runTimeError(row.error);
        }
    }
    return code;
}

// Codes::Com reports the plain HRESULT. Codes::Automation reports it through the run-time error
// table. The message pointer is read only during the call to fail.
HRESULT fail(const host::Error& error, const wchar_t* source, REFIID iid, Codes codes) noexcept {
    const HRESULT plain = error.code() < 0 ? static_cast<HRESULT>(error.code()) : E_FAIL;
    const HRESULT code = codes == Codes::Automation ? automationCode(error) : plain;
    return fail(code, error.message().c_str(), source, iid);
}

// ---- values kept as they came (arrays with their bounds, objects as the very same object) ----

Boxed::Boxed(const VARIANT& value) {
    // VariantCopyInd needs an initialised destination. It copies the target of a by-reference
    // value, so the box holds the value itself and not a pointer into the caller's VARIANT.
    VariantInit(&v_);
    const HRESULT hr = VariantCopyInd(&v_, const_cast<VARIANT*>(&followRef(value)));
    if (FAILED(hr)) {
        throw host::Error(static_cast<std::int32_t>(hr), u"The value cannot be copied");
    }
}

// Plain types are read as ordinary host values. Everything else is boxed: VT_DISPATCH, VT_DATE,
// arrays and so on. objectToVariant later gives such a value back exactly as it came.
host::Variant keepVariant(const VARIANT& value) {
    const VARIANT& v = followRef(value);
    switch (V_VT(&v) & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_BSTR:
        return fromVariant(v);
    default:
        return host::Ref<host::Object>(host::make<Boxed>(v));
    }
}

} // namespace com
