/*
 * Checks that the data model's dispatch members act only on names registered for their kind, and
 * on the object the host hands them. An attribute member given an unregistered name returns that
 * same object, untouched and with no host call. Given a registered name it fills that object in
 * place. The fixture loads the substitute host before each test, and recording starts just before
 * the call under test, so the journal holds only that call's host traffic. Smaller members,
 * Collection lookups and Variant::number follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "component/data_model_members.h"
#include "dd/common/collection.h"
#include "substitute/host.h"

namespace {

using host::Ref;

// Each test gets its own host, loaded in SetUp; fresh() makes a new object of a kind that is not
// registered under any name.
class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override { host.load(); }
    Ref<host::Object> fresh(host::ItemKind kind) { return host.newItem(kind); }
    substitute::Host host;
};

using AttributeCall = Ref<host::Object> (component::DataModel::*)(const Ref<host::Kernel>&,
                                                                  const Ref<host::ComponentModel>&,
                                                                  const std::u16string&,
                                                                  Ref<host::Object>&);

// A case names the member, its pointer, and the kind of object it takes. For example, "TAG" must
// miss where "tag" hits. An empty registered name makes the registered-name test skip that row.
struct AttributeCase {
    const char* member;
    AttributeCall call;
    host::ItemKind kind;
    std::u16string_view name;       // a registered name changed in letter case, or no name
    std::u16string_view registered; // a registered name of the kind ("" where none exists)
};

using DM = component::DataModel;
// clang-format off
const AttributeCase kAttributeCases[] = {
    {"ComputeVarAttrs",            &DM::ComputeVarAttrs,            host::kVariableKind,        u"TAG",                    u"tag"},
    {"ComputeVarType",             &DM::ComputeVarType,             host::kVariableKind,        u"Tag",                    u"polling_address"},
    {"ComputeCmdAttrs",            &DM::ComputeCmdAttrs,            host::kCommandKind,         u"READ_UNIQUE_IDENTIFIER", u"read_unique_identifier"},
    {"ComputeMenuAttrs",           &DM::ComputeMenuAttrs,           host::kMenuKind,            u"calibration",            u"CALIBRATION"},
    {"ComputeMethodAttrs",         &DM::ComputeMethodAttrs,         host::kMethodKind,          u"Automatic_4mA",          u"automatic_4mA"},
    {"ComputeArrayAttrs",          &DM::ComputeArrayAttrs,          host::kItemArrayKind,       u"HART_VAR",               u"hart_var"},
    {"ComputeCollectionAttrs",     &DM::ComputeCollectionAttrs,     host::kCollectionKind,      u"dtmdata",                u"DTMData"},
    {"ComputeRefreshSpecifier",    &DM::ComputeRefreshSpecifier,    host::kRefreshRelationKind, u"Bias_refresh",           u"bias_refresh"},
    {"ComputeUnitSpecifier",       &DM::ComputeUnitSpecifier,       host::kUnitRelationKind,    u"LIN_UNIT_RELATION",      u"lin_unit_relation"},
    {"ComputeEditDisplayAttrs",    &DM::ComputeEditDisplayAttrs,    host::kEditDisplayKind,     u"root_menu",              u""},
    {"ComputeWriteAsOneSpecifier", &DM::ComputeWriteAsOneSpecifier, host::kRefreshRelationKind, u"bias_refresh",           u""},
};
// clang-format on

// Every attribute member of the data model has its case above.
TEST(DispatchCases, CoverEveryAttributeMember) {
    // Each member of Attributes shape must have a case of the same name, so adding a member
    // without a case fails here.
    for (const component::Member& member : component::kMembers) {
        if (member.shape != component::MemberShape::Attributes) {
            continue;
        }
        const auto* found =
            std::find_if(std::begin(kAttributeCases), std::end(kAttributeCases),
                         [&](const AttributeCase& c) { return c.member == member.name; });
        EXPECT_NE(found, std::end(kAttributeCases)) << member.name << " has no case";
        if (found != std::end(kAttributeCases)) {
            // The kinds must agree, so that the object each case makes is of the kind the member
            // expects.
            EXPECT_EQ(found->kind, member.kind) << member.name;
        }
    }
}

// An unregistered name (here: a registered one in other letter case, an empty name, a name
// with a trailing blank) returns the very same Obj and makes no host call at all.
TEST_F(Dispatch, UnregisteredNamesLeaveObjUntouched) {
    for (const auto& c : kAttributeCases) {
        for (const std::u16string& name :
             {std::u16string(c.name), std::u16string(), std::u16string(c.name) + u" "}) {
            Ref<host::Object> obj = fresh(c.kind);
            host::Object* before = obj.get();
            host.recorder().startRecording();
            const auto result =
                (host.model().*c.call)(host.kernel(), host.componentModel(), name, obj);
            // Both the result and obj must be the same pointer as before, so the member neither
            // swaps nor resets the Ref it was handed.
            EXPECT_EQ(result.get(), before) << c.member;
            EXPECT_EQ(obj.get(), before) << c.member;
            EXPECT_TRUE(host.recorder().journal().empty()) << c.member;
        }
    }
}

// A registered name fills the host's object and hands back the very same object.
TEST_F(Dispatch, RegisteredNamesFillObjAndKeepItsIdentity) {
    // Rows with no registered name are skipped.
    for (const auto& c : kAttributeCases) {
        if (c.registered.empty()) {
            continue;
        }
        const std::u16string name(c.registered);
        // host.item returns the object registered under the name; if the substitute lacks it, the
        // ASSERT stops the test before the call.
        Ref<host::Object> obj = host.item(c.kind, name);
        ASSERT_TRUE(obj) << c.member << ": " << host::toUtf8(name) << " is not registered";
        host::Object* before = obj.get();
        host.recorder().startRecording();
        const auto result = (host.model().*c.call)(host.kernel(), host.componentModel(), name, obj);
        EXPECT_EQ(result.get(), before) << c.member;
        EXPECT_EQ(obj.get(), before) << c.member;
        // A non-empty journal shows that the member made host calls for the registered name.
        EXPECT_FALSE(host.recorder().journal().empty()) << c.member << " set nothing";
    }
}

// Relations of one kind are not found by the other kind's member.
TEST_F(Dispatch, EachRelationMemberOnlyKnowsItsOwnKind) {
    // bias_refresh is registered only as a refresh relation and lin_unit_relation only as a unit
    // relation; each is handed to the other kind's member, which must make no host call.
    for (const auto& [name, kind] : {
             std::pair{u"bias_refresh",      host::kUnitRelationKind   },
             std::pair{u"lin_unit_relation", host::kRefreshRelationKind}
    }) {
        Ref<host::Object> obj = fresh(kind);
        host.recorder().startRecording();
        if (kind == host::kUnitRelationKind) {
            host.model().ComputeUnitSpecifier(host.kernel(), host.componentModel(), name, obj);
        } else {
            host.model().ComputeRefreshSpecifier(host.kernel(), host.componentModel(), name, obj);
        }
        EXPECT_TRUE(host.recorder().journal().empty()) << host::toUtf8(name);
    }
}

// For an unregistered name, the validity result is the flag stored on the object, set here through
// the substitute's own Variable and Method types; both true and false are tried.
TEST_F(Dispatch, ValidityOfAnUnregisteredNameIsTheFlagObjHolds) {
    for (const bool flag : {true, false}) {
        Ref<host::Object> variable = fresh(host::kVariableKind);
        dynamic_cast<substitute::Variable*>(variable.get())->validity = flag;
        EXPECT_EQ(
            host.model().ComputeVarValidity(host.kernel(), host.componentModel(), u"TAG", variable),
            flag);
        Ref<host::Object> method = fresh(host::kMethodKind);
        dynamic_cast<substitute::Method*>(method.get())->validity = flag;
        EXPECT_EQ(host.model().ComputeMethodValidity(host.kernel(), host.componentModel(),
                                                     u"nothing", method),
                  flag);
    }
}

// A null Ref, or a menu where a variable is needed, raises a host error. An attribute member given
// an unregistered name returns the null Ref unchanged, since it never reads the object.
TEST_F(Dispatch, NothingWhereObjMustBeReadFailsTheMemberCleanly) {
    Ref<host::Object> nothing;
    EXPECT_THROW(
        host.model().ComputeVarValidity(host.kernel(), host.componentModel(), u"x", nothing),
        host::Error);
    EXPECT_THROW(
        host.model().ComputeMethodValidity(host.kernel(), host.componentModel(), u"x", nothing),
        host::Error);
    // An object of the wrong kind is refused the same way.
    Ref<host::Object> menu = fresh(host::kMenuKind);
    EXPECT_THROW(host.model().ComputeVarValidity(host.kernel(), host.componentModel(), u"x", menu),
                 host::Error);
    // Attribute members with an unregistered name hand Nothing back as they got it.
    EXPECT_EQ(host.model()
                  .ComputeVarAttrs(host.kernel(), host.componentModel(), u"NoSuchName", nothing)
                  .get(),
              nullptr);
}

// "AUTOMATIC_4MA" is the registered method name in other letter case and counts as unknown:
// inAbort stays kTrue and no host call is made.
TEST_F(Dispatch, ExecuteMethodBodyWithAnUnknownNameDoesNothing) {
    Ref<host::Object> obj = fresh(host::kMethodKind);
    dd::VariantBool inAbort = dd::kTrue;
    host.recorder().startRecording();
    host.model().ExecuteMethodBody(host.kernel(), host.componentModel(), u"AUTOMATIC_4MA", obj,
                                   inAbort);
    EXPECT_EQ(inAbort, dd::kTrue);
    EXPECT_TRUE(host.recorder().journal().empty());
}

// InitEditDisplays makes no host call and adds no names of the edit display kind.
TEST_F(Dispatch, EditDisplaysRegisterNothing) {
    const auto before = host.names(host::kEditDisplayKind).size();
    host.recorder().startRecording();
    host.model().InitEditDisplays(host.componentModel(), host.commandList(), host.relationList());
    EXPECT_TRUE(host.recorder().journal().empty());
    EXPECT_EQ(host.names(host::kEditDisplayKind).size(), before);
}

// Each call returns a distinct empty collection, so adding to the first leaves the second at count
// 0.
TEST_F(Dispatch, CompilerAttributesAreANewEmptyCollectionEveryTime) {
    const auto first = host.model().GetCompilerAttrs();
    const auto second = host.model().GetCompilerAttrs();
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->get_Count(), 0);
    first->Add(std::int32_t{1}, u"k");
    EXPECT_EQ(second->get_Count(), 0);
}

// An empty Variant key leaves "text" unkeyed, reachable only at position 2; position 3 is past the
// end, and "Rc" clashes with "rc".
TEST(Collection, FindsItemsByPositionAndByKey) {
    dd::Collection c;
    c.Add(std::int32_t{7}, u"rc");
    c.Add(u"text", host::Variant());
    EXPECT_EQ(c.get_Count(), 2);
    EXPECT_EQ(c.Item(u"RC"), host::Variant(std::int32_t{7})); // keys ignore letter case
    EXPECT_EQ(c.Item(std::int32_t{2}), host::Variant(u"text"));
    EXPECT_THROW(c.Item(std::int32_t{3}), host::Error);
    EXPECT_THROW(c.Item(u"nokey"), host::Error);
    EXPECT_THROW(c.Add(std::int32_t{1}, u"Rc"), host::Error);
    EXPECT_EQ(c.Enumerate().size(), 2U);
}

// Empty reads 0, True reads -1, integer types widen, and a string is read with its blanks ignored.
// A non-numeric or empty string, Null, an object reference or an array raises kTypeMismatch.
TEST(VariantNumber, ReadsValuesTheWayConditionsCompareThem) {
    EXPECT_EQ(host::Variant().number(), 0);
    EXPECT_EQ(host::Variant(true).number(), -1);
    EXPECT_EQ(host::Variant(std::int16_t{6571}).number(), 6571);
    EXPECT_EQ(host::Variant(std::uint8_t{255}).number(), 255);
    EXPECT_EQ(host::Variant(u" 6570 ").number(), 6570);
    EXPECT_FLOAT_EQ(static_cast<float>(host::Variant(2.5F).number()), 2.5F);
    for (const host::Variant& bad :
         {host::Variant(u"abc"), host::Variant(u""), host::Variant(host::Null{}),
          host::Variant(host::Ref<host::Object>()), host::Variant(host::ArrayI4{1})}) {
        try {
            (void)bad.number();
            ADD_FAILURE() << "no error";
        } catch (const host::Error& e) {
            EXPECT_EQ(e.code(), host::kTypeMismatch);
        }
    }
}

} // namespace
