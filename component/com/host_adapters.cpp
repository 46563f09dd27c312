// One adapter per host interface, expanded from the contract's rows (host/contract.def): each
// member is the late-bound call the row names, with each argument passed as the row says (by
// reference or by value). A Variant argument also goes by reference when the component passes a
// by-reference Variant (a ByRef), so that the host can write it back; an optional argument that
// is Empty is left out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <tuple>
#include <type_traits>
#include <utility>

#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"
#include "host/contract.h"

namespace com {

namespace {

// The contract's names as the rows spell them.
using host::Object;
using host::Ref;
using host::Variant;
#define HOST_INTERFACE(Name, Origin, Iid) using host::Name;
#define HOST_CLASS(Name, Origin, Iid, Clsid) using host::Name;
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END

using host::contract::Access;

template <class T> Arg passed(const T& value, char how) {
    return how == 'R' ? byRef(value) : Arg(value);
}

template <class T> bool leftOut(const T& /*value*/) {
    return false;
}
bool leftOut(const Variant& value) {
    return value.deref().holds<host::Empty>();
}

constexpr WORD dispatchKind(Access access) {
    switch (access) {
    case Access::Get:
        return DISPATCH_PROPERTYGET;
    case Access::Let:
        return DISPATCH_PROPERTYPUT;
    case Access::Set:
        return DISPATCH_PROPERTYPUTREF;
    case Access::Call:
    case Access::Each:
        break;
    }
    return DISPATCH_METHOD;
}

template <class R, Access How, class Args, std::size_t... N>
R invokeWith(Foreign& target, MemberName member, [[maybe_unused]] std::string_view passing,
             const Args& args, std::index_sequence<N...> /*unused*/) {
    const std::initializer_list<Arg> list{passed(std::get<N>(args), passing[N])...};
    if constexpr (std::is_void_v<R>) {
        target.invoke(member, dispatchKind(How), list);
    } else {
        Value result;
        target.invoke(member, dispatchKind(How), list, &result);
        return ResultOf<R>::from(result.get());
    }
}

// The elements of a For Each, as the row's result type.
template <class R> struct Elements;
template <> struct Elements<std::vector<Variant>> {
    static std::vector<Variant> from(std::vector<Variant> values) { return values; }
};
template <class T> struct Elements<std::vector<Ref<T>>> {
    static std::vector<Ref<T>> from(const std::vector<Variant>& values) {
        std::vector<Ref<T>> out;
        out.reserve(values.size());
        for (const Variant& value : values) {
            out.push_back(host::require<T>(value.object(), T::kName));
        }
        return out;
    }
};

// One member of an adapter: the late-bound call of the row.
template <class R, Access How, class... A>
R relay(Foreign& target, MemberName member, std::string_view passing, const A&... args) {
    if constexpr (How == Access::Each) {
        return Elements<R>::from(target.enumerate());
    } else {
        const auto all = std::forward_as_tuple(args...);
        constexpr std::size_t n = sizeof...(A);
        if constexpr (n > 0) {
            if (passing[n - 1] == 'O' && leftOut(std::get<n - 1>(all))) {
                return invokeWith<R, How>(target, member, passing, all,
                                          std::make_index_sequence<n - 1>{});
            }
        }
        return invokeWith<R, How>(target, member, passing, all, std::make_index_sequence<n>{});
    }
}

#define HOST_INTERFACE(Name, Origin, Iid)                                                          \
    class Name##Adapter final : public Adapter<Name> {                                             \
      public:                                                                                      \
        using Adapter::Adapter;
#define HOST_CLASS(Name, Origin, Iid, Clsid) HOST_INTERFACE(Name, Origin, Iid)
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)                                 \
    Result HOST_CPP_NAME(How, Name)(HOST_PARAMS Params) override {                                 \
        return relay<Result, Access::How>(*this, HOST_CAT(u, #Name), Passing HOST_ARGS Params);    \
    }
#define HOST_END(Name)                                                                             \
    }                                                                                              \
    ;                                                                                              \
    static_assert(sizeof(Name##Adapter) <= Foreign::kBlockSize, "an adapter fits a kept block");
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END

// The adapters by interface identifier.
struct AdapterRow {
    host::Guid iid;
    host::Guid clsid;    // of a creatable class; zero for an interface alone
    bool declaredByHost; // the host's own identifier: the object must answer QueryInterface
    host::Object* (*make)(IDispatch*);
    void* (*makeInterface)(IDispatch*); // the same adapter as its interface I*
};
template <class A> host::Object* makeAdapter(IDispatch* d) {
    return new A(d);
}
template <class A, class I> void* makeInterface(IDispatch* d) {
    return static_cast<I*>(new A(d));
}

constexpr std::array kAdapters{
#define HOST_INTERFACE(Name, Origin, Iid)                                                          \
    AdapterRow{Name::kIid, host::Guid{}, HOST_CAT(HOST_DECLARED_, Origin),                         \
               &makeAdapter<Name##Adapter>, &makeInterface<Name##Adapter, Name>},
#define HOST_CLASS(Name, Origin, Iid, Clsid)                                                       \
    AdapterRow{Name::kIid, Name::kClsid, HOST_CAT(HOST_DECLARED_, Origin),                         \
               &makeAdapter<Name##Adapter>, &makeInterface<Name##Adapter, Name>},
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

namespace {

// A foreign object not yet asked for any interface.
class Unknown final : public Foreign {
  public:
    using Foreign::Foreign;
};

} // namespace

// The rows' positions ordered by the first field of their IID or CLSID, made at compile time:
// every adapter made looks its row up, and a binary search over the first fields finds it in a
// few steps where a scan would compare most of the contract's identifiers.
template <host::Guid AdapterRow::*By> constexpr auto rowsOrderedBy() {
    std::array<std::uint8_t, kAdapters.size()> order{};
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    // Rows with the same first field keep the table's order, so that the first row of an
    // identifier is found first, as in the table.
    std::sort(order.begin(), order.end(), [](std::uint8_t a, std::uint8_t b) {
        const std::uint32_t x = (kAdapters[a].*By).data1;
        const std::uint32_t y = (kAdapters[b].*By).data1;
        return x < y || (x == y && a < b);
    });
    return order;
}
static_assert(kAdapters.size() <= 256, "row positions fit a byte");
constexpr auto kRowsByIid = rowsOrderedBy<&AdapterRow::iid>();
constexpr auto kRowsByClsid = rowsOrderedBy<&AdapterRow::clsid>();

// The row whose IID (or CLSID) is `id`, or nullptr.
const AdapterRow* rowOf(const host::Guid& id, host::Guid AdapterRow::*by) noexcept {
    const auto& order = by == &AdapterRow::iid ? kRowsByIid : kRowsByClsid;
    auto at = std::lower_bound(
        order.begin(), order.end(), id.data1,
        [&](std::uint8_t row, std::uint32_t first) { return (kAdapters[row].*by).data1 < first; });
    for (; at != order.end() && (kAdapters[*at].*by).data1 == id.data1; ++at) {
        if (kAdapters[*at].*by == id) {
            return &kAdapters[*at];
        }
    }
    return nullptr;
}

// The row of the host interface with that IID (or of the class with that CLSID) when the object
// offers it, or nullptr. An object that has already answered for the interface is not asked.
const AdapterRow* offeredRow(const host::Guid& id, IDispatch* dispatch,
                             host::Guid AdapterRow::*by = &AdapterRow::iid,
                             Offer offer = Offer::Ask) {
    const AdapterRow* r = rowOf(id, by);
    if (r == nullptr) {
        return nullptr;
    }
    Ptr<IUnknown> offered;
    if (r->declaredByHost && offer == Offer::Ask &&
        FAILED(dispatch->QueryInterface(toGuid(r->iid), offered.outVoid()))) {
        return nullptr;
    }
    return r;
}

} // namespace

host::Object* adapterFor(const host::Guid& iid, IDispatch* dispatch) {
    const AdapterRow* row = offeredRow(iid, dispatch);
    return row != nullptr ? row->make(dispatch) : nullptr;
}

void* interfaceAdapterFor(const host::Guid& iid, IDispatch* dispatch, Offer offer) {
    const AdapterRow* row = offeredRow(iid, dispatch, &AdapterRow::iid, offer);
    return row != nullptr ? row->makeInterface(dispatch) : nullptr;
}

namespace {

// The adapter of the row `by` finds with `id` when the object offers it, else what
// foreignObject() makes.
host::Ref<host::Object> adaptedAs(const host::Guid& id, host::Guid AdapterRow::*by,
                                  IDispatch* dispatch) {
    if (dispatch == nullptr || id == host::Guid{} || nativeObject(dispatch)) {
        return foreignObject(dispatch);
    }
    const AdapterRow* row = offeredRow(id, dispatch, by);
    return row != nullptr ? host::Ref<host::Object>::adopt(row->make(dispatch))
                          : foreignObject(dispatch);
}

} // namespace

host::Ref<host::Object> createdObject(const host::Guid& clsid, IDispatch* dispatch) {
    return adaptedAs(clsid, &AdapterRow::clsid, dispatch);
}

host::Ref<host::Object> foreignObject(IDispatch* dispatch, const host::Guid& likely) {
    return adaptedAs(likely, &AdapterRow::iid, dispatch);
}

host::Ref<host::Object> foreignObject(IDispatch* dispatch) {
    if (dispatch == nullptr) {
        return nullptr;
    }
    if (host::Ref<host::Object> native = nativeObject(dispatch)) {
        return native;
    }
    return host::make<Unknown>(dispatch);
}

} // namespace com
