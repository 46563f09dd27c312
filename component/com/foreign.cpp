#include "component/com/foreign.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cwchar>
#include <iterator>
#include <span>
#include <type_traits>

namespace com {

// The same four fields in the same places: copied as a whole, without a call to memcpy for the
// last eight bytes (the C runtime's, in another module) on every adapter made.
static_assert(sizeof(GUID) == sizeof(host::Guid) && offsetof(GUID, Data4) == 8);
GUID toGuid(const host::Guid& g) noexcept {
    return std::bit_cast<GUID>(g);
}

namespace {

std::u16string text16(const wchar_t* value) {
    return {reinterpret_cast<const char16_t*>(value)};
}

// A late-bound call that failed. An exception the host raised (DISP_E_EXCEPTION) keeps the
// host's code and text; any other failure is the call's own (the host object has no such member,
// refused the arguments, ...) and says which member of which object it was.
[[noreturn]] void hostFailed(HRESULT hr, std::string_view object, std::u16string_view member,
                             EXCEPINFO* info) {
    if (hr == DISP_E_EXCEPTION && info != nullptr) {
        if (info->pfnDeferredFillIn != nullptr) {
            info->pfnDeferredFillIn(info);
        }
        if (info->scode != 0) {
            hr = info->scode;
        } else if (info->wCode != 0) {
            hr = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info->wCode);
        }
        std::u16string message = text(info->bstrDescription);
        SysFreeString(info->bstrDescription);
        SysFreeString(info->bstrSource);
        SysFreeString(info->bstrHelpFile);
        if (message.empty()) {
            message = u"The host call " + std::u16string(member) + u" failed";
        }
        throw HostRaised(static_cast<std::int32_t>(hr), std::move(message));
    }
    const std::u16string where =
        u"the host object " + host::fromUtf8(object) + u" member " + std::u16string(member);
    if (hr == DISP_E_MEMBERNOTFOUND) {
        throw host::Error(static_cast<std::int32_t>(hr),
                          u"Object doesn't support this property or method: " + where +
                              u" cannot be reached this way");
    }
    throw host::Error(static_cast<std::int32_t>(hr), u"The call of " + where + u" failed");
}

} // namespace

namespace {

// Blocks for adapters, reused: a member call makes and drops several adapters, and under wine
// each trip through the process heap takes its lock twice. Each slot holds one free block or
// nothing; a block is taken and given back with one atomic exchange, so any thread may make or
// drop an adapter, and no block can be handed out twice. Blocks beyond the slots go back to the
// heap, and the kept ones go when the module unloads.
class AdapterBlocks {
  public:
    static constexpr std::size_t kSize = Foreign::kBlockSize;
    constexpr AdapterBlocks() = default;
    AdapterBlocks(const AdapterBlocks&) = delete;
    AdapterBlocks& operator=(const AdapterBlocks&) = delete;
    ~AdapterBlocks() {
        for (auto& slot : slots_) {
            ::operator delete(slot.exchange(nullptr, std::memory_order_acquire));
        }
    }
    void* take() {
        for (auto& slot : slots_) {
            if (slot.load(std::memory_order_relaxed) != nullptr) {
                if (void* block = slot.exchange(nullptr, std::memory_order_acquire)) {
                    return block;
                }
            }
        }
        return ::operator new(kSize);
    }
    void give(void* block) noexcept {
        for (auto& slot : slots_) {
            void* empty = nullptr;
            if (slot.load(std::memory_order_relaxed) == nullptr &&
                slot.compare_exchange_strong(empty, block, std::memory_order_release)) {
                return;
            }
        }
        ::operator delete(block);
    }

  private:
    std::array<std::atomic<void*>, 16> slots_{};
};

constinit AdapterBlocks adapterBlocks;

} // namespace

void* Foreign::operator new(std::size_t size) {
    return size <= AdapterBlocks::kSize ? adapterBlocks.take() : ::operator new(size);
}

void Foreign::operator delete(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    if (size <= AdapterBlocks::kSize) {
        adapterBlocks.give(block);
    } else {
        ::operator delete(block);
    }
}

namespace {
// Whether two null-terminated names are the same text: most differ at their first character,
// which is as far as this reads them.
bool sameName(const char16_t* a, const char16_t* b) noexcept {
    for (; *a == *b; ++a, ++b) {
        if (*a == u'\0') {
            return true;
        }
    }
    return false;
}
} // namespace

DISPID Foreign::lookUp(MemberName member) {
    const auto same = [&](const KnownId& k) {
        return k.name == member.c_str() || sameName(k.name, member.c_str());
    };
    for (std::size_t i = 0; i < known_; ++i) {
        if (same(inPlace_[i])) {
            return inPlace_[i].id;
        }
    }
    for (const KnownId& k : more_) {
        if (same(k)) {
            return k.id;
        }
    }
    if (!d_) {
        throw host::Error(host::kPointerError, u"Object variable not set (Nothing)");
    }
    // GetIDsOfNames takes a non-const name but only reads it; the literal ends with its null.
    auto* names = const_cast<LPOLESTR>(reinterpret_cast<LPCOLESTR>(member.c_str()));
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = d_->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        throw host::Error(static_cast<std::int32_t>(hr),
                          u"Object doesn't support this property or method: the host object " +
                              host::fromUtf8(TypeName()) + u" has no member " +
                              std::u16string(member.view()));
    }
    const KnownId found{member.c_str(), id};
    if (known_ < kInPlace) {
        inPlace_[known_++] = found;
    } else {
        more_.push_back(found);
    }
    return id;
}

// An argument is made from the contract's types only: a text pointer or a wider number does not
// turn into a Boolean or a narrower number on the way.
static_assert(!std::is_constructible_v<Arg, const char16_t*>);
static_assert(!std::is_constructible_v<Arg, double>);
static_assert(!std::is_constructible_v<Arg, std::int64_t>);

void Arg::write(VARIANT& out) const {
    switch (kind_) {
    case Kind::I2:
        V_VT(&out) = VT_I2;
        V_I2(&out) = value_.i2;
        return;
    case Kind::I4:
        V_VT(&out) = VT_I4;
        V_I4(&out) = value_.i4;
        return;
    case Kind::UI1:
        V_VT(&out) = VT_UI1;
        V_UI1(&out) = value_.ui1;
        return;
    case Kind::R4:
        V_VT(&out) = VT_R4;
        V_R4(&out) = value_.r4;
        return;
    case Kind::Bool:
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = value_.b ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case Kind::Text:
        V_BSTR(&out) = newBstr(value_.text);
        V_VT(&out) = VT_BSTR;
        return;
    case Kind::Object:
        objectToVariant(value_.object, out);
        return;
    case Kind::Variant:
        toVariant(*value_.variant, out);
        return;
    }
}

void Foreign::invoke(MemberName member, WORD kind, std::initializer_list<Arg> args,
                     VARIANT* result) {
    const DISPID id = dispid(member);
    const std::size_t n = args.size();
    // rgvarg holds the arguments last first. A by-reference argument points at a VARIANT of
    // its own: typed (VT_I4 | VT_BYREF, ...) as a client with typed variables passes it, or
    // VT_VARIANT | VT_BYREF for a by-reference Variant, whose value is written back.
    // The slots and their targets side by side: on the stack for the few arguments of every
    // member of the contract, on the heap only beyond them.
    // Each VARIANT is made empty below; zeroing the whole array first would cost more than the
    // call's own arguments.
    constexpr std::size_t kOnStack = 4;
    std::array<VARIANT, 2 * kOnStack> stack; // NOLINT(cppcoreguidelines-pro-type-member-init)
    std::vector<VARIANT> heap(n > kOnStack ? 2 * n : 0);
    const std::span<VARIANT> all(n > kOnStack ? heap.data() : stack.data(), 2 * n);
    const std::span<VARIANT> slots = all.first(n);
    const std::span<VARIANT> targets = all.last(n);
    for (auto& v : all) {
        emptyVariant(v);
    }
    auto clear = [&] {
        for (auto& v : all) {
            clearVariant(v);
        }
    };
    try {
        std::size_t i = 0;
        for (const Arg& arg : args) {
            VARIANT& slot = slots[n - 1 - i];
            VARIANT& target = targets[n - 1 - i];
            if (!arg.byRef() && !arg.writesBack()) {
                arg.write(slot);
            } else {
                arg.write(target);
                const VARTYPE type = V_VT(&target);
                if (arg.writesBack() || type == VT_EMPTY || type == VT_NULL) {
                    V_VT(&slot) = VT_BYREF | VT_VARIANT;
                    V_VARIANTREF(&slot) = &target;
                } else {
                    V_VT(&slot) = VT_BYREF | type;
                    V_BYREF(&slot) = &V_UI1(&target); // the value, whatever its type
                }
            }
            ++i;
        }
    } catch (...) {
        clear();
        throw;
    }
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{slots.data(), put ? &named : nullptr, static_cast<UINT>(n), put ? 1u : 0u};
    EXCEPINFO info{};
    UINT argError = 0;
    Value ignored;
    // A method with a result is also a property get for automation objects.
    const WORD flags = kind == DISPATCH_METHOD && result != nullptr
                           ? static_cast<WORD>(DISPATCH_METHOD | DISPATCH_PROPERTYGET)
                           : kind;
    const HRESULT hr =
        d_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                   put ? nullptr : (result != nullptr ? result : &ignored), &info, &argError);
    if (FAILED(hr)) {
        clear();
        hostFailed(hr, TypeName(), member.view(), &info);
    }
    // Writes back the by-reference Variants the caller handed over.
    std::size_t i = 0;
    try {
        for (const Arg& arg : args) {
            if (arg.writesBack()) {
                *arg.variant().as<host::ByRef>().target = fromVariant(targets[n - 1 - i]);
            }
            ++i;
        }
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

namespace {
VARIANT coerced(VARIANT& value, VARTYPE type) {
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = VariantChangeType(&out, &value, 0, type);
    if (FAILED(hr)) {
        throw host::Error(static_cast<std::int32_t>(hr), u"Type mismatch in a host result");
    }
    return out;
}
} // namespace

template <> std::u16string resultAs(VARIANT& value) {
    VARIANT v = coerced(value, VT_BSTR);
    std::u16string out = text(V_BSTR(&v));
    VariantClear(&v);
    return out;
}
template <> std::int32_t resultAs(VARIANT& value) {
    VARIANT v = coerced(value, VT_I4);
    return V_I4(&v);
}
template <> std::int16_t resultAs(VARIANT& value) {
    VARIANT v = coerced(value, VT_I2);
    return V_I2(&v);
}
template <> std::uint8_t resultAs(VARIANT& value) {
    VARIANT v = coerced(value, VT_UI1);
    return V_UI1(&v);
}
template <> bool resultAs(VARIANT& value) {
    VARIANT v = coerced(value, VT_BOOL);
    return V_BOOL(&v) != VARIANT_FALSE;
}
template <> double resultAs(VARIANT& value) {
    VARIANT v = coerced(value, VT_R8);
    return V_R8(&v);
}
template <> host::Variant resultAs(VARIANT& value) {
    return fromVariant(value);
}
template <> host::Ref<host::Object> resultAs(VARIANT& value) {
    return fromVariant(value).object();
}

std::vector<host::Variant> Foreign::enumerate() {
    if (!d_) {
        throw host::Error(host::kPointerError, u"Object variable not set (Nothing)");
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Value result;
    EXCEPINFO info{};
    HRESULT hr = d_->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                            DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, &info, nullptr);
    if (FAILED(hr)) {
        hostFailed(hr, TypeName(), u"_NewEnum", &info);
    }
    Ptr<IEnumVARIANT> items;
    IUnknown* unknown =
        V_VT(&result) == VT_UNKNOWN || V_VT(&result) == VT_DISPATCH ? V_UNKNOWN(&result) : nullptr;
    hr = unknown != nullptr ? unknown->QueryInterface(IID_IEnumVARIANT, items.outVoid())
                            : DISP_E_TYPEMISMATCH;
    if (FAILED(hr)) {
        throw host::Error(static_cast<std::int32_t>(hr), u"The host object cannot be enumerated");
    }
    std::vector<host::Variant> out;
    for (;;) {
        Value item;
        ULONG fetched = 0;
        hr = items->Next(1, &item, &fetched);
        if (FAILED(hr)) {
            throw host::Error(static_cast<std::int32_t>(hr), u"Enumerating a host object failed");
        }
        if (hr != S_OK || fetched == 0) {
            return out;
        }
        out.push_back(fromVariant(item.get()));
    }
}

host::Object* Foreign::QueryInterface(const host::Guid& iid) noexcept {
    if (!d_) {
        return nullptr;
    }
    host::Object* adapter = nullptr;
    try {
        adapter = adapterFor(iid, d_.get());
    } catch (...) {
        return nullptr;
    }
    return adapter; // made with its first reference, handed over as in COM
}

host::Ref<host::Object> ComLibrary::Create(const host::Guid& clsid, std::string_view name) {
    const GUID id = toGuid(clsid);
    Ptr<IDispatch> object;
    SetErrorInfo(0, nullptr); // what a factory leaves below is its own explanation
    auto known = std::find_if(factories_.begin(), factories_.end(),
                              [&](const auto& f) { return f.first == id; });
    HRESULT hr = S_OK;
    if (known == factories_.end()) {
        Ptr<IClassFactory> factory;
        hr = CoGetClassObject(id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                              factory.outVoid());
        if (SUCCEEDED(hr) && !factory) {
            hr = E_NOINTERFACE; // a host that reports success without a class object
        }
        if (SUCCEEDED(hr)) {
            factories_.emplace_back(id, std::move(factory));
            known = std::prev(factories_.end());
        }
    }
    if (SUCCEEDED(hr)) {
        hr = known->second->CreateInstance(nullptr, IID_IDispatch, object.outVoid());
    }
    if (FAILED(hr)) {
        // The host's own explanation when its factory left one; otherwise the class cannot be
        // created at all (not registered, no automation interface, ...).
        Ptr<IErrorInfo> info;
        BSTR description = nullptr;
        if (GetErrorInfo(0, info.out()) == S_OK && info &&
            SUCCEEDED(info->GetDescription(&description)) && SysStringLen(description) > 0) {
            std::u16string message = text(description);
            SysFreeString(description);
            throw HostRaised(static_cast<std::int32_t>(hr), std::move(message));
        }
        SysFreeString(description);
        wchar_t clsidText[40] = {};
        StringFromGUID2(id, clsidText, 40);
        wchar_t code[16] = {};
        swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
        throw host::Error(host::runTimeError(host::RunTimeError::CannotCreateObject),
                          u"ActiveX component can't create object: the host class " +
                              host::fromUtf8(name) + u" " + text16(clsidText) +
                              u" cannot be created (" + text16(code) + u")");
    }
    return createdObject(clsid, object.get());
}

} // namespace com
