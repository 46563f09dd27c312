/*
 * Builds one automation shape per interface of the host contract by expanding host/contract.def
 * twice. The first expansion makes a member table per interface; the second makes the array of
 * shapes over those tables. addHostShapes hands every shape to the dispatch wrappers once per
 * process, however often it is called, and hostShapes exposes the same array in contract order.
 */
#include "host_shapes.h"

#include <array>
#include <span>
#include <vector>

#include "component/com/dispatch_stub.h"
#include "host/contract.h"
#include "host/host.h"

namespace comtest {

namespace {

using namespace host;
using com::getter;
using com::letter;
using com::Member;
using com::method;
using com::offers;
using com::setter;
using com::Shape;

// The members of each interface as automation reaches them, from the contract's rows. Each
// list starts with an empty row, left out of the shape (an interface may have no members); For
// Each is the shape's enumeration, not a member.
#define HOST_SHAPE_Get(Interface, Name) getter<&Interface::get_##Name>(HOST_CAT(u, #Name)),
#define HOST_SHAPE_Let(Interface, Name) letter<&Interface::put_##Name>(HOST_CAT(u, #Name)),
#define HOST_SHAPE_Set(Interface, Name) setter<&Interface::putref_##Name>(HOST_CAT(u, #Name)),
#define HOST_SHAPE_Call(Interface, Name) method<&Interface::Name>(HOST_CAT(u, #Name)),
// Each rows add no member, since the shape's enumerator stands for them.
#define HOST_SHAPE_Each(Interface, Name)
// Every table opens with a default Member so that no array is empty, even for an interface with no
// rows; shape() skips that first entry.
#define HOST_INTERFACE(Name, Origin, Iid) constexpr Member k##Name[] = {Member{},
// A class gets its table the same way as a plain interface.
#define HOST_CLASS(Name, Origin, Iid, Clsid) HOST_INTERFACE(Name, Origin, Iid)
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing) HOST_SHAPE_##How(Interface, Name)
#define HOST_END(Name)                                                                             \
    }                                                                                              \
    ;
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END

// Copies what the interface's Enumerate yields; dynamic_cast throws std::bad_cast if object is not
// an I.
template <class I> std::vector<Variant> enumerate(Object& object) {
    std::vector<Variant> out;
    for (const auto& element : dynamic_cast<I&>(object).Enumerate()) {
        out.emplace_back(element);
    }
    return out;
}

// Example: a table with three rows has N = 4 with its leading empty entry, and yields a span of
// the last three.
template <class I, std::size_t N> constexpr Shape shape(const Member (&members)[N]) {
    Shape s{I::kIid, &offers<I>, std::span<const Member>(members + 1, N - 1)};
    // Decided at compile time: only interface types with an Enumerate get an enumerator.
    if constexpr (requires(I & i) { i.Enumerate(); }) {
        s.enumerate = &enumerate<I>;
    }
    return s;
}

const std::array kShapes{
#define HOST_INTERFACE(Name, Origin, Iid) shape<Name>(k##Name),
#define HOST_CLASS(Name, Origin, Iid, Clsid) HOST_INTERFACE(Name, Origin, Iid)
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

} // namespace

void addHostShapes() {
    // The function-local static runs the loop once, so repeated calls never add a shape twice.
    static const bool added = [] {
        for (const Shape& s : kShapes) {
            com::addShape(s);
        }
        return true;
    }();
    (void)added;
}

std::span<const com::Shape> hostShapes() {
    return kShapes;
}

} // namespace comtest
