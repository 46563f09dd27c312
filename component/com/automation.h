// Automation values across the COM boundary: host::Variant <-> VARIANT, BSTR <-> UTF-16, and
// failures as HRESULT plus error information.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string>

#include "host/run_time_errors.h"
#include "host/variant.h"

namespace com {

// VariantInit without the call into oleaut32: it sets the type to VT_EMPTY and nothing else.
inline void emptyVariant(VARIANT& v) noexcept {
    V_VT(&v) = VT_EMPTY;
}

// Whether VariantClear has anything to free in `v`: a text, an object, an array, a record or a
// type not listed here. Numbers, Booleans, dates and by-reference values own nothing.
inline bool ownsResources(const VARIANT& v) noexcept {
    const VARTYPE type = V_VT(&v);
    if ((type & VT_BYREF) != 0) {
        return false;
    }
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_DECIMAL:
        return false;
    default:
        return true;
    }
}

// VariantClear, called only where there is something to free: the many calls with numbers and
// Booleans stay in the component.
inline void clearVariant(VARIANT& v) noexcept {
    if (ownsResources(v)) {
        VariantClear(&v);
    } else {
        V_VT(&v) = VT_EMPTY;
    }
}

// A VARIANT that clears itself.
class Value {
  public:
    Value() noexcept { emptyVariant(v_); }
    Value(Value&& o) noexcept : v_(o.v_) { emptyVariant(o.v_); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { clearVariant(v_); }
    VARIANT* operator&() noexcept { return &v_; }
    VARIANT& get() noexcept { return v_; }

  private:
    VARIANT v_;
};

std::u16string text(BSTR value);
// The same text as a view of the BSTR (empty for nullptr), valid while the BSTR is.
std::u16string_view textView(BSTR value);
BSTR newBstr(std::u16string_view value);

// Writes `value` into `out` (initialised or cleared first). Objects become IDispatch: a host
// object that came from COM goes back as itself, a native object gets a dispatch wrapper.
void toVariant(const host::Variant& value, VARIANT& out);
// The same for an object (nullptr is Nothing), into an empty `out`.
void objectToVariant(host::Object* object, VARIANT& out);
// Reads a VARIANT (following VT_BYREF). Objects from COM become foreign host objects.
host::Variant fromVariant(const VARIANT& value);

// The IDispatch through which a host object reaches COM (AddRef'd), or nullptr for Nothing.
IDispatch* toDispatch(const host::Ref<host::Object>& object);
// A host object for an IDispatch (Nothing for nullptr).
host::Ref<host::Object> fromDispatch(IDispatch* dispatch);

// Follows a by-reference VARIANT to the value it refers to: VT_BYREF | VT_VARIANT chains up to
// a small depth, and a typed by-reference value must point somewhere. A null pointer or a
// chain too deep (a loop) is host::Error (kInvalidArg).
const VARIANT& followRef(const VARIANT& value);
VARIANT& followRef(VARIANT& value);

// Reads a VARIANT to be kept as it is (a collection's element): the contract's plain values as
// fromVariant reads them, any other value (an object, a date, a currency, an array, ...) in a
// Boxed object that toVariant hands back unchanged, so that an object comes back as itself.
host::Variant keepVariant(const VARIANT& value);

// An automation value the host contract has no type for, held exactly as it came.
class Boxed final : public host::Object {
  public:
    explicit Boxed(const VARIANT& value);
    ~Boxed() override { VariantClear(&v_); }
    Boxed(const Boxed&) = delete;
    Boxed& operator=(const Boxed&) = delete;
    [[nodiscard]] std::string_view TypeName() const noexcept override { return "Variant"; }
    [[nodiscard]] const VARIANT& value() const noexcept { return v_; }

    // The Boxed a host object is, or nullptr: asked through Interface() with an identifier of the
    // component's own, a virtual call instead of a run-time type search for every object passed.
    static constexpr host::Guid kSelf = host::guid("{0B6E2D4A-7C1F-4E58-9A3D-5F2B8C6E1D47}");
    [[nodiscard]] void* Interface(const host::Guid& iid) noexcept override {
        return iid == kSelf ? this : nullptr;
    }
    static const Boxed* of(host::Object* object) noexcept {
        return object != nullptr ? static_cast<const Boxed*>(object->Interface(kSelf)) : nullptr;
    }

  private:
    VARIANT v_;
};

// A failure that the host raised in a call the component made (a late-bound call that ended in
// an exception, a host class whose factory left its own error information): it reaches the
// component's caller with the host's own code and text.
class HostRaised : public host::Error {
  public:
    using host::Error::Error;
};

// The code with which a failure reaches an automation client: what the host raised unchanged,
// what the component raised as the run-time error of the host's automation language
// (0x800A0000 | number; docs/com.md has the table). Codes without such an error stay as they
// are.
HRESULT automationCode(const host::Error& error) noexcept;

// Reports a failure of a component member: sets the thread's error information (source,
// description, interface) and returns the failure code to give back. Never throws: it is
// called from catch handlers, so it makes no C++ allocation.
HRESULT fail(HRESULT code, const char16_t* description, const wchar_t* source, REFIID iid) noexcept;

// Which codes a failure is reported with: plain COM codes (class factories, the exports, the
// enumerator), or for the members of the two classes as automation clients expect them
// (automationCode).
enum class Codes { Com, Automation };
HRESULT fail(const host::Error& error, const wchar_t* source, REFIID iid,
             Codes codes = Codes::Com) noexcept;

// Runs `body`, turning every C++ exception into a failure HRESULT with error information.
template <class F>
HRESULT guarded(const wchar_t* source, REFIID iid, F&& body, Codes codes = Codes::Com) noexcept {
    try {
        body();
        return S_OK;
    } catch (const host::Error& error) {
        return fail(error, source, iid, codes);
    } catch (const std::bad_alloc&) {
        const HRESULT code = codes == Codes::Automation
                                 ? runTimeError(host::RunTimeError::OutOfMemory)
                                 : E_OUTOFMEMORY;
        return fail(code, u"Out of memory", source, iid);
    } catch (...) {
        return fail(E_UNEXPECTED, u"Unexpected failure", source, iid);
    }
}

} // namespace com
