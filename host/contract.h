// The host contract as data. Every host interface and member is written once, in the family
// tables host/contract/*.def (all of them through host/contract.def), in the manner of LLVM's
// .def files: the includer defines the row macros, includes the table and gets one expansion.
//
//   HOST_INTERFACE(Name, Origin, Iid)         an interface without a creatable class
//   HOST_CLASS(Name, Origin, Iid, Clsid)      an interface the host's library creates
//   HOST_MEMBER(Interface, Access, Name, Result, (Argument types...), Passing)
//   HOST_END(Name)                            closes the interface
//
// Origin: Declared (the host declares the identifier, so its objects answer QueryInterface for
// it) or Own (our identifier; the host's objects are reached by name).
// Access: Get, Let, Set (a property; arguments before the value make it indexed), Call (a
// method) or Each (For Each over the object, `_NewEnum`). The C++ member is get_Name,
// put_Name, putref_Name, Name or Enumerate.
// Passing: one letter per argument, how a late-bound call passes it: R by reference, V by value,
// O by value and left out when it is Empty (an optional last argument). A Variant passed by
// value still goes by reference when it holds a ByRef.
//
// This header holds the macros every expansion uses and the row types; host/contract_table.h
// holds the rows as constexpr tables.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/object.h"

// ---- macros of the expansions ----

#define HOST_CAT(a, b) HOST_CAT_(a, b)
#define HOST_CAT_(a, b) a##b

// The number of arguments of a member (at most four).
#define HOST_ARITY(...) HOST_ARITY_(0 __VA_OPT__(, __VA_ARGS__), 4, 3, 2, 1, 0)
#define HOST_ARITY_(zero, a, b, c, d, n, ...) n

// `(A, B)` -> `A a0, B a1`: the parameter list of an implementation.
#define HOST_PARAMS(...) HOST_CAT(HOST_PARAMS_, HOST_ARITY(__VA_ARGS__))(__VA_ARGS__)
#define HOST_PARAMS_0()
#define HOST_PARAMS_1(A) A a0
#define HOST_PARAMS_2(A, B) A a0, B a1
#define HOST_PARAMS_3(A, B, C) A a0, B a1, C a2
#define HOST_PARAMS_4(A, B, C, D) A a0, B a1, C a2, D a3

// `(A, B)` -> `, a0, a1`: the arguments passed on, after the leading ones.
#define HOST_ARGS(...) HOST_CAT(HOST_ARGS_, HOST_ARITY(__VA_ARGS__))
#define HOST_ARGS_0
#define HOST_ARGS_1 , a0
#define HOST_ARGS_2 , a0, a1
#define HOST_ARGS_3 , a0, a1, a2
#define HOST_ARGS_4 , a0, a1, a2, a3

// The C++ name of a member.
#define HOST_CPP_NAME(Access, Name) HOST_CPP_NAME_##Access(Name)
#define HOST_CPP_NAME_Get(Name) get_##Name
#define HOST_CPP_NAME_Let(Name) put_##Name
#define HOST_CPP_NAME_Set(Name) putref_##Name
#define HOST_CPP_NAME_Call(Name) Name
#define HOST_CPP_NAME_Each(Name) Enumerate

#define HOST_DECLARED_Declared true
#define HOST_DECLARED_Own false

namespace host::contract {

enum class Access { Get, Let, Set, Call, Each };

struct InterfaceRow {
    std::string_view name;
    Guid iid;
    bool declaredByHost;
    bool creatable;
};

struct MemberRow {
    std::string_view owner; // the interface
    Access access;
    std::string_view name;
    std::string_view passing;
    std::size_t arity;

    // A property with arguments besides its value (Flag(code) = value, ItemOf(value)).
    [[nodiscard]] constexpr bool indexed() const {
        const std::size_t valueArgs = access == Access::Let || access == Access::Set ? 1 : 0;
        return (access == Access::Get || valueArgs == 1) && arity > valueArgs;
    }
};

} // namespace host::contract
