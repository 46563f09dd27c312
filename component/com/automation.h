// Automation values across the COM boundary: host::Variant <-> VARIANT, BSTR <-> UTF-16, and
// failures as HRESULT plus error information.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <string>

#include "host/variant.h"

namespace com {

// A VARIANT that clears itself.
class Value {
  public:
    Value() noexcept { VariantInit(&v_); }
    Value(Value&& o) noexcept : v_(o.v_) { VariantInit(&o.v_); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { VariantClear(&v_); }
    VARIANT* operator&() noexcept { return &v_; }
    VARIANT& get() noexcept { return v_; }

  private:
    VARIANT v_;
};

std::u16string text(BSTR value);
BSTR newBstr(std::u16string_view value);

// Writes `value` into `out` (initialised or cleared first). Objects become IDispatch: a host
// object that came from COM goes back as itself, a native object gets a dispatch wrapper.
void toVariant(const host::Variant& value, VARIANT& out);
// Reads a VARIANT (following VT_BYREF). Objects from COM become foreign host objects.
host::Variant fromVariant(const VARIANT& value);

// The IDispatch through which a host object reaches COM (AddRef'd), or nullptr for Nothing.
IDispatch* toDispatch(const host::Ref<host::Object>& object);
// A host object for an IDispatch (Nothing for nullptr).
host::Ref<host::Object> fromDispatch(IDispatch* dispatch);

// Follows a by-reference VARIANT to the value it refers to: VT_BYREF | VT_VARIANT chains up to
// a small depth, and a typed by-reference value must point somewhere. A null pointer or a
// chain too deep (a loop) is host::Error (kPointerError).
const VARIANT& followRef(const VARIANT& value);
VARIANT& followRef(VARIANT& value);

// Reports a failure of a component member: sets the thread's error information (source,
// description, interface) and returns the failure code to give back. Never throws: it is
// called from catch handlers, so it makes no C++ allocation.
HRESULT fail(HRESULT code, const char16_t* description, const wchar_t* source, REFIID iid) noexcept;
HRESULT fail(const host::Error& error, const wchar_t* source, REFIID iid) noexcept;
// Runs `body`, turning every C++ exception into a failure HRESULT with error information.
template <class F> HRESULT guarded(const wchar_t* source, REFIID iid, F&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (const host::Error& error) {
        return fail(error, source, iid);
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, u"Out of memory", source, iid);
    } catch (...) {
        return fail(E_UNEXPECTED, u"Unexpected failure", source, iid);
    }
}

} // namespace com
