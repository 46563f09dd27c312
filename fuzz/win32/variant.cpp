// Native stand-in: VARIANT handling as oleaut32 documents it (VariantInit, VariantClear,
// VariantCopy, VariantCopyInd, and VariantChangeType to VT_I4 and VT_R8). Bad types, null
// pointers and unconvertible values give the documented failure codes.
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "elements.h"

namespace win32 {

bool validVariantType(VARTYPE type) noexcept {
    if ((type & (VT_VECTOR | VT_RESERVED)) != 0) {
        return false;
    }
    const VARTYPE base = type & VT_TYPEMASK;
    const bool extra = (type & (VT_ARRAY | VT_BYREF)) != 0;
    if (base == VT_EMPTY || base == VT_NULL) {
        return !extra;
    }
    if (base == VT_VARIANT) {
        return extra; // only by reference or as the elements of an array
    }
    return elementType(base) != nullptr;
}

} // namespace win32

namespace {

// The bytes a by-reference VARIANT of that base type points to.
ULONG referredSize(VARTYPE base) {
    if ((base & VT_ARRAY) != 0) {
        return sizeof(void*);
    }
    return win32::elementType(base)->size;
}

// Copies a VARIANT that is not by reference into an empty destination: strings copied,
// objects AddRef'd, arrays copied with their elements.
HRESULT copyValue(VARIANT* destination, const VARIANT* source) {
    *destination = *source;
    const VARTYPE type = V_VT(source);
    HRESULT hr = S_OK;
    if ((type & VT_ARRAY) != 0) {
        hr = SafeArrayCopy(V_ARRAY(source), &V_ARRAY(destination));
    } else if (type == VT_BSTR) {
        hr = win32::copyElement(win32::Owning::String, sizeof(void*), &V_BSTR(destination),
                                &V_BSTR(source));
    } else if (type == VT_DISPATCH || type == VT_UNKNOWN) {
        hr = win32::copyElement(win32::Owning::Object, sizeof(void*), &V_UNKNOWN(destination),
                                &V_UNKNOWN(source));
    }
    if (FAILED(hr)) {
        VariantInit(destination);
    }
    return hr;
}

// The value a by-reference VARIANT refers to, as a VARIANT that is not by reference and owns
// nothing (a view). A VT_BYREF | VT_VARIANT is followed one step; what it refers to may itself
// be a typed by-reference value but no further VT_BYREF | VT_VARIANT.
HRESULT dereference(const VARIANT* source, VARIANT& view) {
    if (!win32::validVariantType(V_VT(source))) {
        return DISP_E_BADVARTYPE;
    }
    if ((V_VT(source) & VT_BYREF) == 0) {
        view = *source;
        return S_OK;
    }
    if (V_BYREF(source) == nullptr) {
        return E_INVALIDARG;
    }
    const auto base = static_cast<VARTYPE>(V_VT(source) & ~VT_BYREF);
    if (base == VT_VARIANT) {
        const VARIANT* inner = V_VARIANTREF(source);
        if (V_VT(inner) == (VT_BYREF | VT_VARIANT)) {
            return E_INVALIDARG;
        }
        return dereference(inner, view);
    }
    VariantInit(&view);
    if (base == VT_DECIMAL) {
        V_DECIMAL(&view) = *V_DECIMALREF(source);
    } else {
        std::memcpy(&V_I8(&view), V_BYREF(source), referredSize(base));
    }
    V_VT(&view) = base;
    return S_OK;
}

} // namespace

void VariantInit(VARIANT* value) {
    V_VT(value) = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value) {
    if (value == nullptr) {
        return E_INVALIDARG;
    }
    const VARTYPE type = V_VT(value);
    if (!win32::validVariantType(type)) {
        return DISP_E_BADVARTYPE;
    }
    if ((type & VT_BYREF) == 0) {
        if ((type & VT_ARRAY) != 0) {
            if (const HRESULT hr = SafeArrayDestroy(V_ARRAY(value)); FAILED(hr)) {
                return hr;
            }
        } else if (type == VT_BSTR) {
            SysFreeString(V_BSTR(value));
        } else if ((type == VT_DISPATCH || type == VT_UNKNOWN) && V_UNKNOWN(value) != nullptr) {
            V_UNKNOWN(value)->Release();
        }
    }
    V_VT(value) = VT_EMPTY;
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, VARIANT* source) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if (!win32::validVariantType(V_VT(source))) {
        return DISP_E_BADVARTYPE;
    }
    if (destination == source) {
        return S_OK;
    }
    if (const HRESULT hr = VariantClear(destination); FAILED(hr)) {
        return hr;
    }
    if ((V_VT(source) & VT_BYREF) != 0) {
        *destination = *source; // the reference itself
        return S_OK;
    }
    return copyValue(destination, source);
}

HRESULT VariantCopyInd(VARIANT* destination, VARIANT* source) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if ((V_VT(source) & VT_BYREF) == 0) {
        return VariantCopy(destination, source);
    }
    VARIANT view;
    if (const HRESULT hr = dereference(source, view); FAILED(hr)) {
        return hr;
    }
    VARIANT copy;
    if (const HRESULT hr = copyValue(&copy, &view); FAILED(hr)) {
        return hr;
    }
    // The source may be the destination, or what it refers to: clear only once copied.
    if (const HRESULT hr = VariantClear(destination); FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *destination = copy;
    return S_OK;
}

namespace {

// A number read from a text: blanks, a sign, digits with a decimal point, an exponent.
HRESULT parseNumber(BSTR text, long double& out) {
    std::string ascii;
    for (UINT i = 0; i < SysStringLen(text); ++i) {
        const auto unit = static_cast<char16_t>(text[i]);
        if (unit > 0x7F || unit == 0) {
            return DISP_E_TYPEMISMATCH;
        }
        ascii += static_cast<char>(unit);
    }
    const std::size_t first = ascii.find_first_not_of(" \t");
    const std::size_t last = ascii.find_last_not_of(" \t");
    if (first == std::string::npos) {
        return DISP_E_TYPEMISMATCH;
    }
    ascii = ascii.substr(first, last - first + 1);
    std::size_t at = ascii[0] == '+' || ascii[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    for (; at < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[at])); ++at) {
        ++digits;
    }
    if (at < ascii.size() && ascii[at] == '.') {
        for (++at; at < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[at])); ++at) {
            ++digits;
        }
    }
    if (digits == 0) {
        return DISP_E_TYPEMISMATCH;
    }
    if (at < ascii.size() && (ascii[at] == 'e' || ascii[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < ascii.size() && (ascii[exponent] == '+' || ascii[exponent] == '-')) {
            ++exponent;
        }
        std::size_t end = exponent;
        while (end < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[end]))) {
            ++end;
        }
        if (end == exponent) {
            return DISP_E_TYPEMISMATCH;
        }
        at = end;
    }
    if (at != ascii.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    out = std::strtold(ascii.c_str(), nullptr);
    return std::isinf(out) ? DISP_E_OVERFLOW : S_OK;
}

HRESULT decimalValue(const DECIMAL& d, long double& out) {
    if (d.scale > 28 || (d.sign & ~DECIMAL_NEG) != 0) {
        return E_INVALIDARG;
    }
    long double value = static_cast<long double>(d.Hi32) * 18446744073709551616.0L +
                        static_cast<long double>(d.Lo64);
    value /= std::pow(10.0L, static_cast<long double>(d.scale));
    out = d.sign != 0 ? -value : value;
    return S_OK;
}

HRESULT numberOf(const VARIANT& view, long double& out, int depth);

// An object converts through its default property (DISPID_VALUE).
HRESULT objectValue(IUnknown* object, long double& out, int depth) {
    if (object == nullptr || depth > 0) {
        return DISP_E_TYPEMISMATCH;
    }
    IDispatch* dispatch = nullptr;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
        dispatch == nullptr) {
        return DISP_E_TYPEMISMATCH;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none,
                                  &result, nullptr, nullptr);
    dispatch->Release();
    if (SUCCEEDED(hr)) {
        VARIANT view;
        hr = dereference(&result, view);
        if (SUCCEEDED(hr)) {
            hr = numberOf(view, out, depth + 1);
        }
    }
    VariantClear(&result);
    return hr;
}

// The value of a VARIANT that is not by reference, as a number.
HRESULT numberOf(const VARIANT& view, long double& out, int depth) {
    const VARIANT* v = &view;
    switch (V_VT(v)) {
    case VT_EMPTY:
        out = 0;
        return S_OK;
    case VT_I1:
        out = V_I1(v);
        return S_OK;
    case VT_UI1:
        out = V_UI1(v);
        return S_OK;
    case VT_I2:
        out = V_I2(v);
        return S_OK;
    case VT_UI2:
        out = V_UI2(v);
        return S_OK;
    case VT_BOOL:
        out = V_BOOL(v);
        return S_OK;
    case VT_I4:
        out = V_I4(v);
        return S_OK;
    case VT_INT:
        out = V_INT(v);
        return S_OK;
    case VT_UI4:
        out = V_UI4(v);
        return S_OK;
    case VT_UINT:
        out = V_UINT(v);
        return S_OK;
    case VT_I8:
        out = static_cast<long double>(V_I8(v));
        return S_OK;
    case VT_UI8:
        out = static_cast<long double>(V_UI8(v));
        return S_OK;
    case VT_R4:
        out = V_R4(v);
        return S_OK;
    case VT_R8:
        out = V_R8(v);
        return S_OK;
    case VT_DATE:
        out = V_DATE(v);
        return S_OK;
    case VT_CY:
        out = static_cast<long double>(V_CY(v).int64) / 10000.0L;
        return S_OK;
    case VT_DECIMAL:
        return decimalValue(V_DECIMAL(v), out);
    case VT_BSTR:
        return parseNumber(V_BSTR(v), out);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return objectValue(V_UNKNOWN(v), out, depth);
    default: // Null, an error code, an array
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

HRESULT VariantChangeType(VARIANT* destination, VARIANT* source, USHORT /*flags*/, VARTYPE type) {
    if (destination == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if (type != VT_I4 && type != VT_R8) {
        return E_NOTIMPL; // not needed by the conversion
    }
    VARIANT view;
    if (const HRESULT hr = dereference(source, view); FAILED(hr)) {
        return hr;
    }
    long double number = 0;
    if (const HRESULT hr = numberOf(view, number, 0); FAILED(hr)) {
        return hr;
    }
    VARIANT result;
    VariantInit(&result);
    if (type == VT_I4) {
        // Rounded half to even, as automation rounds; NaN and out of range overflow.
        const std::fenv_t saved = [] {
            std::fenv_t env;
            std::fegetenv(&env);
            return env;
        }();
        std::fesetround(FE_TONEAREST);
        const long double rounded = std::nearbyint(number);
        std::fesetenv(&saved);
        if (std::isnan(rounded) || rounded < std::numeric_limits<LONG>::min() ||
            rounded > std::numeric_limits<LONG>::max()) {
            return DISP_E_OVERFLOW;
        }
        V_I4(&result) = static_cast<LONG>(rounded);
    } else {
        if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<double>::max()) {
            return DISP_E_OVERFLOW;
        }
        V_R8(&result) = static_cast<double>(number);
    }
    V_VT(&result) = type;
    // The source may be the destination: clear only once converted.
    if (const HRESULT hr = VariantClear(destination); FAILED(hr)) {
        return hr;
    }
    *destination = result;
    return S_OK;
}
