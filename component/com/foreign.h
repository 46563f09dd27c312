// Host objects that live on the other side of COM. Each host interface of host/ has an
// adapter that calls the object's members by name through its IDispatch (late binding, as the
// host's own automation clients do); a failing call throws host::Error with the host's code
// and text. The component sees them as ordinary host objects.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/com/automation.h"
#include "component/com/com_object.h"
#include "component/com/dispatch_stub.h"
#include "host/host.h"

namespace com {

// One argument of a late-bound call, as the contract's member passes it: a number, a Boolean,
// a text, an object or a Variant, by value or by reference. It refers to the caller's value,
// which lives until the call returns, and nothing is copied until the call's VARIANT is made: a
// text becomes the call's BSTR directly, a number is written in place.
class Arg {
  public:
    Arg(std::int16_t v) noexcept : kind_(Kind::I2) { value_.i2 = v; }
    Arg(std::int32_t v) noexcept : kind_(Kind::I4) { value_.i4 = v; }
    Arg(std::uint8_t v) noexcept : kind_(Kind::UI1) { value_.ui1 = v; }
    Arg(float v) noexcept : kind_(Kind::R4) { value_.r4 = v; }
    Arg(bool v) noexcept : kind_(Kind::Bool) { value_.b = v; }
    Arg(std::u16string_view t) noexcept : kind_(Kind::Text) { value_.text = t; }
    Arg(const std::u16string& t) noexcept : Arg(std::u16string_view(t)) {}
    template <class T>
    requires std::is_base_of_v<host::Object, T> Arg(const host::Ref<T>& object)
    noexcept : kind_(Kind::Object) { value_.object = object.get(); }
    Arg(const host::Variant& v) noexcept : kind_(Kind::Variant) { value_.variant = &v; }
    // Only those types, as they are: a text pointer would otherwise become a Boolean.
    template <class T> Arg(T) = delete;

    [[nodiscard]] bool byRef() const noexcept { return byRef_; }
    // A Variant argument that refers to the component's own Variant (a ByRef): it goes by
    // reference too, and what the host writes there is read back.
    [[nodiscard]] bool writesBack() const noexcept {
        return kind_ == Kind::Variant && value_.variant->holds<host::ByRef>();
    }
    // Writes the value into `out`, an empty VARIANT.
    void write(VARIANT& out) const;
    [[nodiscard]] const host::Variant& variant() const noexcept { return *value_.variant; }

  private:
    template <class T> friend Arg byRef(T&& v);
    enum class Kind : std::uint8_t { I2, I4, UI1, R4, Bool, Text, Object, Variant };
    Kind kind_;
    bool byRef_ = false;
    union {
        std::int16_t i2;
        std::int32_t i4;
        std::uint8_t ui1;
        float r4;
        bool b;
        std::u16string_view text;
        host::Object* object;
        const host::Variant* variant;
    } value_{};
};
template <class T> Arg byRef(T&& v) {
    Arg a(std::forward<T>(v));
    a.byRef_ = true;
    return a;
}

// The name of a host object's member as the contract spells it: a string literal, whose address
// stays valid while the program runs, so that an object keeps its looked-up ids by the name's
// address and passes it to GetIDsOfNames as it is. One pointer, so that it travels in a register.
class MemberName {
  public:
    template <std::size_t N>
    constexpr MemberName(const char16_t (&name)[N]) noexcept : name_(name) {}
    [[nodiscard]] constexpr std::u16string_view view() const noexcept { return name_; }
    [[nodiscard]] constexpr const char16_t* c_str() const noexcept { return name_; }

  private:
    const char16_t* name_;
};

// Any object received from COM: holds its IDispatch and makes the calls. Asked for a host
// interface, it answers with the adapter of that interface over the same IDispatch.
class Foreign : public virtual host::Object {
  public:
    explicit Foreign(IDispatch* dispatch) : d_(Ptr<IDispatch>::share(dispatch)) {}
    [[nodiscard]] IDispatch* dispatch() const noexcept { return d_.get(); }
    [[nodiscard]] Object* QueryInterface(const host::Guid& iid) noexcept override;

    // The Foreign a host object is, or nullptr. Asked through Interface() with an identifier of
    // the component's own, which never leaves the process: a virtual call instead of the run-time
    // type search of a cross cast.
    static constexpr host::Guid kSelf = host::guid("{63E7AB05-CD99-4D39-9847-F7C6FD48AC08}");
    [[nodiscard]] void* Interface(const host::Guid& iid) noexcept override {
        return iid == kSelf ? this : nullptr;
    }
    static Foreign* of(host::Object& object) noexcept {
        return static_cast<Foreign*>(object.Interface(kSelf));
    }

    // Adapters come and go with every member call; their memory is kept in a few blocks of the
    // module's own and reused (see foreign.cpp), instead of a round through the process heap.
    static constexpr std::size_t kBlockSize = 256; // the adapters' size, checked where made
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Calls `member` with `kind` (DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF;
    // for a put the value is the last argument) and returns the result.
    void invoke(MemberName member, WORD kind, std::initializer_list<Arg> args,
                VARIANT* result = nullptr);

    // The elements of a collection object (For Each: its _NewEnum enumerator).
    std::vector<host::Variant> enumerate();

  private:
    // The member's id: found by the literal's address among those this object looked up
    // (every call of a member through its adapter passes the same literal), else lookUp().
    DISPID dispid(MemberName member) {
        for (std::size_t i = 0; i < known_; ++i) {
            if (inPlace_[i].name == member.c_str()) {
                return inPlace_[i].id;
            }
        }
        return lookUp(member);
    }
    // The same name by its text (a literal of another place), else asked of the object.
    DISPID lookUp(MemberName member);
    Ptr<IDispatch> d_;
    // The ids of the members already looked up, by name: the few an adapter's caller uses in a
    // row of the contract fit in place; more go to the heap.
    struct KnownId {
        const char16_t* name;
        DISPID id;
    };
    static constexpr std::size_t kInPlace = 6;
    std::array<KnownId, kInPlace> inPlace_{};
    std::size_t known_ = 0;
    std::vector<KnownId> more_;
};

// Converts a call's result to the C++ type the host interface returns.
template <class R> R resultAs(VARIANT& value);
template <> std::u16string resultAs(VARIANT& value);
template <> std::int32_t resultAs(VARIANT& value);
template <> std::int16_t resultAs(VARIANT& value);
template <> std::uint8_t resultAs(VARIANT& value);
template <> bool resultAs(VARIANT& value);
template <> double resultAs(VARIANT& value);
template <> host::Variant resultAs(VARIANT& value);
template <> host::Ref<host::Object> resultAs(VARIANT& value);

template <class R> struct ResultOf {
    static R from(VARIANT& v) { return resultAs<R>(v); }
};
template <class T> struct ResultOf<host::Ref<T>> { static host::Ref<T> from(VARIANT& v); };

// The adapter of one host interface; its members are in host_adapters.cpp.
template <class I> class Adapter : public I, public Foreign {
  public:
    using Foreign::Foreign;
    [[nodiscard]] std::string_view TypeName() const noexcept override { return I::kName; }
    // Its own interface is answered at once, so that query<I> needs no cast through the
    // virtual base.
    [[nodiscard]] void* Interface(const host::Guid& iid) noexcept override {
        return iid == I::kIid ? static_cast<void*>(static_cast<I*>(this)) : Foreign::Interface(iid);
    }
};

// A host object for an IDispatch: the native object itself when the IDispatch is one of our
// dispatch wrappers, else a Foreign that adapts to whatever interface is asked of it.
host::Ref<host::Object> foreignObject(IDispatch* dispatch);
// The same, made as the adapter of the interface `likely` when the object offers it: the object
// the caller will ask for that interface, which then needs no second object.
host::Ref<host::Object> foreignObject(IDispatch* dispatch, const host::Guid& likely);

// A new adapter (with its first reference, which the caller owns) of the host interface with that
// IID over `dispatch`, or nullptr when the object does not offer the interface. Interfaces whose
// identifiers the host declares must be offered through QueryInterface, as a native object offers
// them; the identifiers of the other host interfaces are our own, which the host need not know, so
// their objects are taken on trust and reached by name.
host::Object* adapterFor(const host::Guid& iid, IDispatch* dispatch);
// Whether the object is still to be asked for the interface, or has already answered
// QueryInterface for it in this call (and is not asked again).
enum class Offer { Ask, Answered };

// The same adapter as a pointer to the interface with that IID (`I*`, as void*), for callers that
// know the interface's type: no cast through the virtual base host::Object is needed.
void* interfaceAdapterFor(const host::Guid& iid, IDispatch* dispatch, Offer offer = Offer::Ask);

// A host object received from COM as interface T: the native object's T when `dispatch` is one
// of our dispatch wrappers, else T's adapter when the object offers T. Nothing for nullptr and
// for an object that does not offer T. Makes the adapter directly, without the Foreign that
// foreignObject() makes first.
template <class T> host::Ref<T> foreignAs(IDispatch* dispatch, Offer offer = Offer::Ask) {
    if (dispatch == nullptr) {
        return nullptr;
    }
    if (host::Ref<host::Object> native = nativeObject(dispatch)) {
        return host::query<T>(native);
    }
    return host::Ref<T>::adopt(static_cast<T*>(interfaceAdapterFor(T::kIid, dispatch, offer)));
}

// An object result as interface T: an IDispatch is adapted to T at once (foreignAs), any other
// value read as an object first.
template <class T> host::Ref<T> ResultOf<host::Ref<T>>::from(VARIANT& v) {
    if (V_VT(&v) == VT_DISPATCH) {
        host::Ref<T> adapted = foreignAs<T>(V_DISPATCH(&v));
        if (adapted || V_DISPATCH(&v) == nullptr) {
            return adapted;
        }
    }
    return host::query<T>(resultAs<host::Ref<host::Object>>(v));
}

// A host object the component created from the host's class `clsid`: the adapter of the class's
// own interface when the object offers it, so that the caller's query for that interface finds
// it at once; else as foreignObject() makes it.
host::Ref<host::Object> createdObject(const host::Guid& clsid, IDispatch* dispatch);

// Creates host objects from the host's class objects (CoGetClassObject), each fetched once and
// kept while the library lives: CoCreateInstance would look the class up in the registry for
// every object (two requests to the wine server under wine). A class that cannot be found is
// looked up again next time.
class ComLibrary final : public host::Library {
  public:
    host::Ref<host::Object> Create(const host::Guid& clsid, std::string_view name) override;

  private:
    std::vector<std::pair<GUID, Ptr<IClassFactory>>> factories_;
};

// GUID <-> host::Guid.
GUID toGuid(const host::Guid& g) noexcept;

} // namespace com
