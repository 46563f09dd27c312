// The expansions of the host contract agree with its rows: the substitute's library makes every
// creatable class under its name, and every member of a substitute object journals itself under
// the row's name and access.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>

#include "host/contract_table.h"
#include "substitute/host.h"

namespace {

// Splits a pointer to a non-const member function into its class and a tuple of its parameter
// types without const or reference, so value-initializing that tuple gives an empty value for
// every parameter.
template <class F> struct MemberSignature;
template <class C, class R, class... A> struct MemberSignature<R (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<std::remove_cvref_t<A>...>;
};

// Calls the member with empty arguments (0, False, "", Empty, Nothing).
template <auto Fn> void callWithEmptyArguments(host::Object& object) {
    using S = MemberSignature<decltype(Fn)>;
    // The reference dynamic_cast throws std::bad_cast when the object is not of the member's
    // class; std::apply then calls the member with the value-initialized arguments and discards
    // its result.
    auto& self = dynamic_cast<typename S::Class&>(object);
    std::apply([&](const auto&... args) { static_cast<void>((self.*Fn)(args...)); },
               typename S::Args{});
}

// One row per contract member: its interface, its name, the access word it journals, and a thunk
// that calls it with empty arguments.
struct MemberCall {
    std::string_view owner;
    std::string_view name;
    std::string_view journalAccess;
    void (*call)(host::Object&);
};

// Maps each How of the contract to its journal access word; Each members are journaled as "get".
#define HOST_JOURNAL_Get "get"
#define HOST_JOURNAL_Let "let"
#define HOST_JOURNAL_Set "set"
#define HOST_JOURNAL_Call "call"
#define HOST_JOURNAL_Each "get"
// contract.def is expanded with only HOST_MEMBER producing rows, while interface, class and end
// rows expand to nothing.
constexpr MemberCall kMemberCalls[] = {
#define HOST_INTERFACE(Name, Origin, Iid)
#define HOST_CLASS(Name, Origin, Iid, Clsid)
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)                                 \
    MemberCall{#Interface, #Name, HOST_JOURNAL_##How,                                              \
               &callWithEmptyArguments<&host::Interface::HOST_CPP_NAME(How, Name)>},
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};
#undef HOST_JOURNAL_Get
#undef HOST_JOURNAL_Let
#undef HOST_JOURNAL_Set
#undef HOST_JOURNAL_Call
#undef HOST_JOURNAL_Each

// Counting the creatable rows keeps the test from passing on a table with none; an unknown class
// name must raise a host error.
TEST(Contract, EveryCreatableClassIsMadeByTheSubstituteUnderItsName) {
    substitute::Host host;
    int creatable = 0;
    for (const auto& row : host::contract::kInterfaces) {
        if (!row.creatable) {
            continue;
        }
        ++creatable;
        SCOPED_TRACE(std::string(row.name));
        const auto object = host.library().Create({}, row.name);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->TypeName(), row.name);
        EXPECT_NE(object->Interface(row.iid), nullptr);
    }
    EXPECT_GT(creatable, 0);
    EXPECT_THROW(host.library().Create({}, "NoSuchClass"), host::Error);
}

// Members are matched to a class by comparing the row's owner with the class name.
TEST(Contract, EverySubstituteMemberJournalsItselfAsItsRowSays) {
    substitute::Host host;
    for (const auto& row : host::contract::kInterfaces) {
        if (!row.creatable) {
            continue;
        }
        const auto object = host.library().Create({}, row.name);
        ASSERT_TRUE(object);
        for (const MemberCall& m : kMemberCalls) {
            if (m.owner != row.name) {
                continue;
            }
            SCOPED_TRACE(std::string(row.name) + "." + std::string(m.name));
            // Recording restarts before each member, so the journal holds only that call.
            host.recorder().startRecording();
            try {
                m.call(*object);
            } catch (const host::Error&) {
                // Refused for its empty arguments before it was recorded (a buffer index).
                EXPECT_TRUE(host.recorder().journal().empty());
                continue;
            }
            // Exactly one journal line per call, containing the pair
            // "member":"<name>","access":"<word>".
            ASSERT_EQ(host.recorder().journal().size(), 1U);
            const std::string expected = R"("member":")" + std::string(m.name) + R"(","access":")" +
                                         std::string(m.journalAccess) + '"';
            EXPECT_NE(host.recorder().journal().front().find(expected), std::string::npos)
                << host.recorder().journal().front();
        }
    }
    // Recording is stopped once every member has been called.
    host.recorder().stopRecording();
}

} // namespace
