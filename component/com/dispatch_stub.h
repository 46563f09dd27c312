// Native host objects offered to COM. The component's own collection has its automation class
// (collection_dispatch.h); any other native object reaches COM through nativeDispatch(), which
// the product answers with a refusal: it makes no other native object. The COM tests put the
// substitute host's objects behind IDispatch through a dispatch wrapper made from a table of
// each interface's members (its shape, below), linked into the tests alone
// (tests/com/native_dispatch.cpp).
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "component/com/automation.h"
#include "host/object.h"

namespace com {

// One member as automation sees it: a name, how it is reached (DISPATCH_METHOD,
// DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF) and the call.
struct Member {
    std::u16string_view name;
    WORD access;
    // Throws host::Error for a failure of the member.
    HRESULT (*invoke)(host::Object& target, DISPPARAMS& params, VARIANT* result);
};

// The members of one host interface and how to tell that a native object offers it.
struct Shape {
    host::Guid iid;
    bool (*offeredBy)(host::Object& object);
    std::span<const Member> members;
    // For Each over the object; nullptr when it cannot be enumerated.
    std::vector<host::Variant> (*enumerate)(host::Object& object) = nullptr;
};

// Shapes known in this process (defined where nativeDispatch makes wrappers from them).
void addShape(const Shape& shape);

// The IDispatch through which a host object reaches COM (AddRef'd; nullptr for Nothing): an
// object from COM as itself, the component's collection as its automation class, any other
// native object through nativeDispatch.
IDispatch* dispatchFor(const host::Ref<host::Object>& object);
// A new dispatch wrapper (AddRef'd) for a native object of no automation class of its own, or
// host::Error (kNoInterface) when it cannot be passed through automation. Each program that
// links the automation bridge defines it once.
IDispatch* nativeDispatch(const host::Ref<host::Object>& object);
// The native object behind one of our dispatch wrappers, or Nothing for any other IDispatch.
host::Ref<host::Object> nativeObject(IDispatch* dispatch);

// A dispatch wrapper of this module around a native object. Every wrapper answers
// QueryInterface for kIidNativeWrapper with itself and is listed while it lives, so that
// nativeObject() finds the object behind it.
class NativeWrapper : public IDispatch {
  public:
    [[nodiscard]] virtual host::Ref<host::Object> native() const = 0;
};
extern const GUID kIidNativeWrapper;
void wrapperCreated(NativeWrapper* wrapper);
void wrapperDestroyed(NativeWrapper* wrapper) noexcept;

// An enumerator (For Each) over a snapshot of values, converted as they are fetched.
IEnumVARIANT* newEnumerator(std::vector<host::Variant> items);

} // namespace com

__CRT_UUID_DECL(com::NativeWrapper, 0x6A0C3E52, 0x2B7D, 0x4C1E, 0x9F, 0x43, 0x1D, 0x8E, 0x5B, 0x77,
                0x20, 0xC4)

namespace com {

// ---- building member rows from C++ members ----

// One argument read from a VARIANT; a by-reference Variant is written back after the call.
template <class T> class In {
  public:
    explicit In(VARIANT& v);
    T& value() { return value_; }
    void writeBack() {}

  private:
    T value_;
};

template <> class In<host::Variant> {
  public:
    explicit In(VARIANT& v);
    In(const In&) = delete;
    In& operator=(const In&) = delete;
    host::Variant& value() { return passed_; }
    void writeBack();

  private:
    VARIANT* target_ = nullptr; // the caller's by-reference VARIANT, if any
    host::Variant inner_;
    host::Variant passed_;
};

template <class T> class In<host::Ref<T>> {
  public:
    explicit In(VARIANT& v) : value_(host::query<T>(fromVariant(v).object())) {
        if (!value_ && fromVariant(v).object()) {
            throw host::Error(host::kNoInterface,
                              u"The argument does not offer " + host::fromUtf8(T::kName));
        }
    }
    host::Ref<T>& value() { return value_; }
    void writeBack() {}

  private:
    host::Ref<T> value_;
};

template <> class In<host::Ref<host::Object>> {
  public:
    explicit In(VARIANT& v) : value_(fromVariant(v).object()) {}
    host::Ref<host::Object>& value() { return value_; }
    void writeBack() {}

  private:
    host::Ref<host::Object> value_;
};

template <> In<std::int32_t>::In(VARIANT& v);
template <> In<std::int16_t>::In(VARIANT& v);
template <> In<std::uint8_t>::In(VARIANT& v);
template <> In<float>::In(VARIANT& v);
template <> In<double>::In(VARIANT& v);
template <> In<bool>::In(VARIANT& v);
template <> In<std::u16string>::In(VARIANT& v);

// A text argument passed on as a view of the string read from the VARIANT; the view lives as
// long as this argument, for the length of the call.
template <> class In<std::u16string_view> {
  public:
    explicit In(VARIANT& v) : text_(v), view_(text_.value()) {}
    In(const In&) = delete;
    In& operator=(const In&) = delete;
    std::u16string_view& value() { return view_; }
    void writeBack() {}

  private:
    In<std::u16string> text_;
    std::u16string_view view_;
};

template <class F> struct Signature;
template <class C, class R, class... A> struct Signature<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<std::remove_cvref_t<A>...>;
};

template <auto Fn, std::size_t... I>
HRESULT invokeMember(host::Object& target, DISPPARAMS& params, VARIANT* result,
                     std::index_sequence<I...> /*unused*/) {
    using S = Signature<decltype(Fn)>;
    constexpr std::size_t n = sizeof...(I);
    if (params.cArgs != n) {
        return DISP_E_BADPARAMCOUNT;
    }
    auto* self = dynamic_cast<typename S::Class*>(&target);
    if (self == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // rgvarg holds the arguments last first.
    std::tuple<In<std::tuple_element_t<I, typename S::Args>>...> in(params.rgvarg[n - 1 - I]...);
    if constexpr (std::is_void_v<typename S::Result>) {
        (self->*Fn)(std::get<I>(in).value()...);
    } else {
        host::Variant r((self->*Fn)(std::get<I>(in).value()...));
        if (result != nullptr) {
            toVariant(r, *result);
        }
    }
    (std::get<I>(in).writeBack(), ...);
    return S_OK;
}

template <auto Fn> HRESULT invoke(host::Object& target, DISPPARAMS& params, VARIANT* result) {
    using Args = typename Signature<decltype(Fn)>::Args;
    return invokeMember<Fn>(target, params, result,
                            std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <auto Fn> constexpr Member method(std::u16string_view name) {
    return {name, DISPATCH_METHOD, &invoke<Fn>};
}
template <auto Fn> constexpr Member getter(std::u16string_view name) {
    return {name, DISPATCH_PROPERTYGET, &invoke<Fn>};
}
template <auto Fn> constexpr Member letter(std::u16string_view name) {
    return {name, DISPATCH_PROPERTYPUT, &invoke<Fn>};
}
template <auto Fn> constexpr Member setter(std::u16string_view name) {
    return {name, DISPATCH_PROPERTYPUTREF, &invoke<Fn>};
}

template <class I> bool offers(host::Object& object) {
    return dynamic_cast<I*>(&object) != nullptr;
}

} // namespace com
