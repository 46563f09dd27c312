// The variable entry points: dispatch by exact name, ComputeVarType, validity answers, and
// clean failures when the host hands over Nothing or a call fails.
#include <gtest/gtest.h>

#include "tests/foundation/fault_sweep.h"
#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

// Both shorthands pass the host's kernel and component model, so each test supplies only a name
// and an object.
class VariableDispatch : public VariableTest {
  protected:
    Ref<host::Object> attrs(const std::u16string& name, Ref<host::Object> obj) {
        return host_.model().ComputeVarAttrs(host_.kernel(), host_.componentModel(), name, obj);
    }
    bool validity(const std::u16string& name, Ref<host::Object> obj) {
        return host_.model().ComputeVarValidity(host_.kernel(), host_.componentModel(), name, obj);
    }
};

// Dispatch is by exact name: a change of case, an added space, the empty name and names that only
// resemble registered ones must all fall through. The member then has to return the object it was
// given and make no host call, which the empty journal shows because recording spans only that one
// call.
TEST_F(VariableDispatch, UnregisteredNamesLeaveObjUntouched) {
    for (const std::u16string name : {u"TAG", u"tag ", u" tag", u"Tag", u"", u"xy_table_x",
                                      u"lin_units_edit2", u"__qmx__PatchRev"}) {
        // The object of a registered variable is used, so handing it back unchanged shows that
        // none of these names reached that variable's definition.
        auto obj = Ref<host::Object>::share(&variable(u"tag"));
        host_.recorder().startRecording();
        const Ref<host::Object> result = attrs(name, obj);
        host_.recorder().stopRecording();
        EXPECT_EQ(result.get(), obj.get()) << utf8(name);
        EXPECT_TRUE(host_.recorder().journal().empty()) << utf8(name);
    }
}

// For each name, both members run from the same preset state and their recorded host calls must
// match line for line, so ComputeVarType does the same host work as ComputeVarAttrs.
TEST_F(VariableDispatch, ComputeVarTypeMakesTheSameCallsAsComputeVarAttrs) {
    set(u"linearisation_mode", 1);
    set(u"lin_units_edit", 19);
    using Member = Ref<host::Object> (component::DataModel::*)(
        const Ref<host::Kernel>&, const Ref<host::ComponentModel>&, const std::u16string&,
        Ref<host::Object>&);
    // The member pointer lets one body drive either member. host_.item may return Nothing, as the
    // last name allows for; then the type reset is skipped and Nothing is passed as Obj.
    const auto journalOfMember = [&](Member member, const std::u16string& name) {
        Ref<host::Object> obj = host_.item(host::kVariableKind, name);
        if (obj) {
            // The fresh, empty type object is made outside the journal, so the second run does not
            // find what the first one added.
            substitute::Recorder::Suspend quiet(host_.recorder());
            variable(name).type = host_.library().create<host::VariableType>();
        }
        host_.recorder().startRecording();
        const Ref<host::Object> result =
            (host_.model().*member)(host_.kernel(), host_.componentModel(), name, obj);
        host_.recorder().stopRecording();
        // Both members return Obj itself, and that includes the case where it is Nothing.
        EXPECT_EQ(result.get(), obj.get());
        return host_.recorder().journal();
    };
    for (const std::u16string name : {u"display_at_04", u"device_status",
                                      u"private_label_distributor", u"lin_units", u"nothing"}) {
        EXPECT_EQ(journalOfMember(&component::DataModel::ComputeVarType, name),
                  journalOfMember(&component::DataModel::ComputeVarAttrs, name))
            << utf8(name);
    }
}

// Running each name with both flag values shows that the flag is read from the object rather than
// being a fixed answer.
TEST_F(VariableDispatch, ValidityOfVariablesWithoutAProcedureIsTheFlagObjCarries) {
    for (const bool flag : {true, false}) {
        for (const std::u16string name : {u"tag", u"units_code", u"__QMX__InterfaceVersion"}) {
            auto& v = variable(name);
            v.validity = flag;
            EXPECT_EQ(validity(name, Ref<host::Object>::share(&v)), flag) << utf8(name);
        }
        // The unregistered spelling TAG also answers with the flag carried by the object it is
        // handed.
        auto& v = variable(u"tag");
        v.validity = flag;
        EXPECT_EQ(validity(u"TAG", Ref<host::Object>::share(&v)), flag);
    }
}

// Registered names need Obj, so passing Nothing must raise host::Error rather than return a
// result.
TEST_F(VariableDispatch, NothingForObjFailsTheMemberCleanly) {
    EXPECT_THROW(attrs(u"tag", nullptr), host::Error);
    EXPECT_THROW(validity(u"creep_flow_supppress", nullptr), host::Error);
    // An unregistered name does not look at Obj at all.
    EXPECT_EQ(attrs(u"not_a_variable", nullptr).get(), nullptr);
}

// Each name is handed to the fault sweep with a factory that freshens the variable and returns the
// host, plus an action that computes it.
TEST_F(VariableDispatch, AFailingHostCallAtAnyPointFailsTheMemberCleanly) {
    set(u"linearisation_mode", 1);
    set(u"lin_units_edit", 19);
    for (const std::u16string name :
         {u"display_at_04", u"device_status", u"instr_and_softw_no_ENUM", u"security_locking",
          u"physical_signaling_code", u"pressure_unit_edit"}) {
        const auto totals = fault_sweep::sweep(fault_sweep::Subject{
            utf8(name),
            [&]() -> substitute::Host& {
                // The factory runs once per sweep run, so the variable is freshened before every
                // run and not just once.
                host_.freshen(host::kVariableKind, name);
                return host_;
            },
            [&](substitute::Host& h) { h.compute(host::kVariableKind, name); }});
        // A sweep with zero runs would check nothing, so at least one run is required.
        EXPECT_GT(totals.runs, 0U) << utf8(name);
    }
}

} // namespace
} // namespace variables_test
