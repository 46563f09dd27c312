// The data-model members as a table, for callers that pick a member by name or by item kind
// (the command line, the substitute host, tests, benchmarks): name, shape, item kind and a call
// through the core's member, all expanded from data_model_members.def.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "component/data_model.h"

namespace component {

// What a member takes and gives back.
enum class MemberShape { Compiler, Init, Attributes, Execute, Validity };

// The arguments of any member; each member reads the ones its shape takes and may replace obj
// and inAbort as the host's by-reference arguments.
struct MemberArguments {
    Ref<Kernel> kernel;
    Ref<ComponentModel> model;
    Ref<ItemList> commandList;
    Ref<ItemList> relationList;
    std::u16string name;
    Ref<Object> obj;
    dd::VariantBool inAbort = dd::kFalse;
};

// What a member returned: the object of GetCompilerAttrs and the attribute members, the answer
// of a validity member.
struct MemberResult {
    Ref<Object> object;
    std::optional<bool> valid;
};

struct Member {
    std::string_view name;
    MemberShape shape;
    std::optional<host::ItemKind> kind; // none: GetCompilerAttrs and the Init members
    MemberResult (*call)(DataModel& model, MemberArguments& arguments);
};

// clang-format off
inline constexpr std::array kMembers{
#define DATA_MODEL_COMPILER(member)                                                                \
    Member{#member, MemberShape::Compiler, std::nullopt,                                           \
           [](DataModel& m, MemberArguments&) { return MemberResult{m.member(), {}}; }},
#define DATA_MODEL_INIT(member, entry)                                                             \
    Member{#member, MemberShape::Init, std::nullopt, [](DataModel& m, MemberArguments& a) {       \
               m.member(a.model, a.commandList, a.relationList);                                   \
               return MemberResult{};                                                              \
           }},
#define DATA_MODEL_ATTRIBUTES(member, kind, entry)                                                 \
    Member{#member, MemberShape::Attributes, kind, [](DataModel& m, MemberArguments& a) {         \
               return MemberResult{m.member(a.kernel, a.model, a.name, a.obj), {}};                \
           }},
#define DATA_MODEL_EXECUTE(member, kind, entry)                                                    \
    Member{#member, MemberShape::Execute, kind, [](DataModel& m, MemberArguments& a) {            \
               m.member(a.kernel, a.model, a.name, a.obj, a.inAbort);                              \
               return MemberResult{};                                                              \
           }},
#define DATA_MODEL_VALIDITY(member, kind, entry, interface)                                        \
    Member{#member, MemberShape::Validity, kind, [](DataModel& m, MemberArguments& a) {           \
               return MemberResult{nullptr, m.member(a.kernel, a.model, a.name, a.obj)};           \
           }},
#include "component/data_model_members.def"
};
// clang-format on

static_assert(kMembers.size() == 23, "IDDDataModel has 23 members");

// The member called `name`, or nullptr.
constexpr const Member* findMember(std::string_view name) {
    for (const Member& m : kMembers) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

// The attribute member that computes an item of `kind` for the host (the first of that kind:
// ComputeVarAttrs before ComputeVarType, ComputeRefreshSpecifier before the write-as-one one).
constexpr const Member* computeMemberOf(host::ItemKind kind) {
    for (const Member& m : kMembers) {
        if (m.shape == MemberShape::Attributes && m.kind == kind) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace component
