// The host contract's rows as constexpr tables (from host/contract.def), with the checks that
// the rows are consistent: each member inside its own interface, one passing letter per
// argument, a value for every put and no member twice.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "host/contract.h"

namespace host::contract {

inline constexpr InterfaceRow kInterfaces[] = {
#define HOST_INTERFACE(Name, Origin, Iid)                                                          \
    InterfaceRow{#Name, guid(Iid), HOST_CAT(HOST_DECLARED_, Origin), false},
#define HOST_CLASS(Name, Origin, Iid, Clsid)                                                       \
    InterfaceRow{#Name, guid(Iid), HOST_CAT(HOST_DECLARED_, Origin), true},
#define HOST_MEMBER(Interface, Access, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

inline constexpr MemberRow kMembers[] = {
#define HOST_INTERFACE(Name, Origin, Iid)
#define HOST_CLASS(Name, Origin, Iid, Clsid)
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)                                 \
    MemberRow{#Interface, Access::How, #Name, Passing, HOST_ARITY Params},
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

namespace detail {

// The table in its written order: an interface opens, its members follow, HOST_END closes it.
struct Mark {
    char what; // '(' an interface opens, 'm' a member, ')' an interface closes
    std::string_view name;
};
inline constexpr Mark kOrder[] = {
#define HOST_INTERFACE(Name, Origin, Iid) Mark{'(', #Name},
#define HOST_CLASS(Name, Origin, Iid, Clsid) Mark{'(', #Name},
#define HOST_MEMBER(Interface, Access, Name, Result, Params, Passing) Mark{'m', #Interface},
#define HOST_END(Name) Mark{')', #Name},
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

consteval bool nestedRight() {
    std::string_view open;
    for (const Mark& m : kOrder) {
        if (m.what == '(') {
            if (!open.empty()) {
                return false; // the previous interface was not closed
            }
            open = m.name;
        } else if (m.name != open) {
            return false; // a member or an end of another interface
        } else if (m.what == ')') {
            open = {};
        }
    }
    return open.empty();
}

consteval bool passingFits(const MemberRow& m) {
    if (m.passing.size() != m.arity) {
        return false;
    }
    for (std::size_t i = 0; i < m.passing.size(); ++i) {
        const char c = m.passing[i];
        if (c != 'R' && c != 'V' && !(c == 'O' && i + 1 == m.passing.size())) {
            return false;
        }
    }
    const bool put = m.access == Access::Let || m.access == Access::Set;
    return (!put || m.arity >= 1) && (m.access != Access::Each || m.arity == 0);
}

consteval bool rowsFit() {
    for (std::size_t i = 0; i < std::size(kMembers); ++i) {
        if (!passingFits(kMembers[i])) {
            return false;
        }
        for (std::size_t j = i + 1; j < std::size(kMembers); ++j) {
            const MemberRow& a = kMembers[i];
            const MemberRow& b = kMembers[j];
            if (a.owner == b.owner && a.name == b.name && a.access == b.access) {
                return false; // the same member twice
            }
        }
    }
    for (std::size_t i = 0; i < std::size(kInterfaces); ++i) {
        for (std::size_t j = i + 1; j < std::size(kInterfaces); ++j) {
            if (kInterfaces[i].name == kInterfaces[j].name ||
                kInterfaces[i].iid == kInterfaces[j].iid) {
                return false;
            }
        }
    }
    return true;
}

static_assert(nestedRight(), "a member row outside its interface, or an interface not closed");
static_assert(rowsFit(), "a member row's passing letters, arity or name is wrong");

} // namespace detail

} // namespace host::contract
