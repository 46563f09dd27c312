// Invoke by dispatch id without the type description. A call whose arguments come exactly as the
// member declares them (each VARIANT of the declared type, a by-reference one with its pointer,
// no named arguments, the declared count, a method call) is made here as DispInvoke makes it:
// each object asked for its declared interface, the member called through the vtable, the
// result and a failure handed back in DispInvoke's manner; at a fraction of its cost under wine.
// Every other call (a value to convert, a wrong count or type, named arguments, an unknown id, a
// property access) is left to DispInvoke, which answers it from the interface's type
// description with its DISP_E_ codes and argument positions.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <array>
#include <span>

namespace com::direct {

// A parameter as the member declares it.
enum class Kind {
    Object,    // [in] an interface pointer: VT_DISPATCH, asked for `iid`
    TextRef,   // [in, out] BSTR*: VT_BSTR | VT_BYREF
    ObjectRef, // [in, out] IDispatch**: VT_DISPATCH | VT_BYREF
    BoolRef,   // [in, out] VARIANT_BOOL*: VT_BOOL | VT_BYREF
};
struct Param {
    Kind kind;
    const GUID* iid = nullptr; // the interface an Object parameter declares
};

// Whether the call passes exactly the declared parameters as a method call: nothing to convert,
// nothing to look up by name.
bool matches(WORD flags, const DISPPARAMS& call, std::span<const Param> declared) noexcept;

// The argument in position `i` (0 the first): rgvarg holds them last first.
inline VARIANT& arg(DISPPARAMS& call, UINT i) noexcept {
    return call.rgvarg[call.cArgs - 1 - i];
}

// The object arguments as the member receives them: each asked for the interface its parameter
// declares, as DispInvoke does (an object without it fails the call with QueryInterface's code,
// before the member runs); Nothing stays Nothing. Released when the call is over.
class Objects {
  public:
    Objects() = default;
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
    ~Objects();
    HRESULT query(DISPPARAMS& call, std::span<const Param> declared) noexcept;
    // The `k`th object argument as its declared interface.
    template <class I> [[nodiscard]] I* at(std::size_t k) const noexcept {
        return static_cast<I*>(objects_[k]);
    }

  private:
    std::array<void*, 4> objects_{};
    std::size_t count_ = 0;
};

// A member's [out, retval] handed to the caller as DispInvoke hands it over, also after a
// failure: in `result`, or released when the caller asked for none.
void giveResult(VARIANT* result, IDispatch* value) noexcept;
void giveResult(VARIANT* result, VARIANT_BOOL value) noexcept;

// What DispInvoke makes of a member's failure: DISP_E_EXCEPTION, with the member's code and the
// error information it left moved into `info` when the caller gave one.
HRESULT raised(HRESULT hr, EXCEPINFO* info) noexcept;

} // namespace com::direct
