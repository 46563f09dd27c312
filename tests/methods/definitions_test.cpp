// Registration, attributes and validity of the methods, and the choice of a body by name.
#include <gtest/gtest.h>

#include <optional>

#include "tests/methods/method_trace.h"

namespace {

using methods_test::calls;
using substitute::Host;

// Looks the object up under the method kind, so a name registered under another kind is not found
// here.
host::Ref<host::Object> methodObject(Host& host, std::u16string_view name) {
    return host.item(host::kMethodKind, name);
}

// A dynamic_cast on a reference throws std::bad_cast when the object is not a substitute::Method,
// which fails the test instead of reading a wrong type.
substitute::Method& asMethod(const host::Ref<host::Object>& obj) {
    return dynamic_cast<substitute::Method&>(*obj);
}

// InitMethods registers every method in a fixed order, and each one makes exactly five calls, all
// of them checked here.
TEST(MethodRegistration, RegistersTheThirtyFourMethodsInTableOrderAsKindFour) {
    Host host;
    // Recording starts before InitMethods, so the journal holds nothing but the registration
    // calls.
    host.recorder().startRecording();
    host.model().InitMethods(host.componentModel(), host.commandList(), host.relationList());

    // The order of the device description's method table.
    const std::vector<std::u16string> expected = {u"method_actualize_default_values",
                                                  u"automatic_4mA",
                                                  u"automatic_20mA",
                                                  u"automatic_bias",
                                                  u"automatic_low_sensor_cal",
                                                  u"automatic_high_sensor_cal",
                                                  u"abort_simulation",
                                                  u"sim_current",
                                                  u"abort_dynamic",
                                                  u"last_diag_meth",
                                                  u"sensor_pres_min_meth",
                                                  u"sensor_pres_max_meth",
                                                  u"int_count_high_meth",
                                                  u"temp_value_min_meth",
                                                  u"temp_value_max_meth",
                                                  u"post_edit_37",
                                                  u"post_edit_38",
                                                  u"post_edit_39",
                                                  u"automatic_zero_correction",
                                                  u"__QMX__ResetCCFMethod",
                                                  u"post_edit_linearisation_mode",
                                                  u"post_edit_pressure_unit_edit",
                                                  u"post_read_pressure_unit_edit",
                                                  u"post_edit_lin_units_edit",
                                                  u"post_read_lin_units_edit",
                                                  u"postread_instr_and_softw_no",
                                                  u"preedit_security_locking",
                                                  u"postedit_security_locking",
                                                  u"pre_edit_display_at_04_OFFLINE",
                                                  u"post_edit_display_at_04_OFFLINE",
                                                  u"__QMX__init_download",
                                                  u"__QMX__post_download",
                                                  u"__QMX__post_upload",
                                                  u"__QMX__pre_download"};
    // The order is compared as well as the set, so an entry moved in the table fails the test.
    EXPECT_EQ(host.names(host::kMethodKind), expected);

    // Each method: Define(name, 4), Init, Registry, Definition, Add; nothing else, and neither
    // list is touched.
    const auto journal = calls(host);
    // Five calls per method: 34 methods give 170 entries, and any extra call, for example on the
    // command or relation list, changes that count.
    ASSERT_EQ(journal.size(), expected.size() * 5);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Objects are numbered from 1 in creation order, so the i-th method's item reference,
        // method and definition all carry i + 1.
        const std::string n = std::to_string(i + 1);
        // Cuts out the five entries of method i; for i = 2 that is entries 10 to 14, which belong
        // to automatic_20mA with the number #3.
        const std::vector<std::string> one(journal.begin() + static_cast<long>(i * 5),
                                           journal.begin() + static_cast<long>(i * 5 + 5));
        // The component model and the item registry stay #1 for every method, so all methods are
        // added to one shared registry.
        EXPECT_EQ(one, (std::vector<std::string>{
                           "ItemRef#" + n + ".Define(" + host::toUtf8(expected[i]) + ", 4)",
                           "Method#" + n + ".Init(ItemRef#" + n + ")",
                           "ComponentModel#1.Registry",
                           "Method#" + n + ".Definition",
                           "ItemRegistry#1.Add(ItemDefinition#" + n + ")",
                       }));
    }
}

// Computing the attributes sets a label and then a help text, each only when the method defines
// one; a method with neither makes no call at all.
TEST(MethodAttributes, SetLabelThenHelpOnlyWhereTheMethodHasThem) {
    struct Case {
        std::u16string name;
        std::optional<std::u16string> label;
        std::optional<std::u16string> help;
    };
    const Case cases[] = {
        {u"method_actualize_default_values", u"read reset code",                         std::nullopt},
        {u"automatic_4mA",                   u" 4 mA VALUE AUTOM.|049 4 mA WERT AUTOM.", std::nullopt},
        {u"abort_simulation",                u"ABORT SIMULATION|049BENDIGUNG SIM.",      std::nullopt},
        {u"post_edit_linearisation_mode",    u"Select correct unit",
         u"Select correct unit and send it to device"                                                },
        {u"post_read_lin_units_edit",        std::nullopt,                               std::nullopt},
        {u"__QMX__init_download",            std::nullopt,                               std::nullopt},
        {u"__QMX__pre_download",             std::nullopt,                               std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.name));
        Host host;
        // The methods are loaded before recording starts, so the journal holds only the calls made
        // by compute.
        host.load();
        host.recorder().startRecording();
        host.compute(host::kMethodKind, c.name);
        std::vector<std::string> expected;
        // The expected entries are built in label-then-help order, matching the order in which
        // compute is required to make them.
        if (c.label) {
            expected.push_back("Method#1.Label(" + host::toUtf8(*c.label) + ")");
        }
        if (c.help) {
            expected.push_back("Method#1.Help(" + host::toUtf8(*c.help) + ")");
        }
        EXPECT_EQ(calls(host), expected);
        // The stored fields must also match, including being empty where the method has no label
        // or no help.
        EXPECT_EQ(asMethod(methodObject(host, c.name)).label, c.label);
        EXPECT_EQ(asMethod(methodObject(host, c.name)).help, c.help);
    }
}

// Computing the reset method sets label and help, obtains its class set, writes flags 0 to 10 as
// false and then sets flag 9 to true.
TEST(MethodAttributes, ResetCcfClearsEveryClassFlagThenSetsFlagNine) {
    Host host;
    host.load();
    host.recorder().startRecording();
    host.compute(host::kMethodKind, u"__QMX__ResetCCFMethod");

    std::vector<std::string> expected = {
        "Method#1.Label(|en|Clear Configuration Changed Flag|de|Löschen des "
        "Konfigurationsmerkers)",
        "Method#1.Help(|en|Clear the Configuration Changed Flag of the device. It has to be "
        "cleared manually.|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed "
        "Flag). Es muss vom Anwender manuell zurückgesetzt werden.)",
        "Method#1.Classes"};
    // Eleven false writes, one for each flag from 0 to 10, come before the single true one.
    for (int flag = 0; flag <= 10; ++flag) {
        expected.push_back("MethodClassSet#1.Flag(" + std::to_string(flag) + ", false)");
    }
    expected.emplace_back("MethodClassSet#1.Flag(9, true)");
    EXPECT_EQ(calls(host), expected);

    // The flags are read back from the stored class set to confirm its final state, not only the
    // calls that produced it.
    const auto& flags = asMethod(methodObject(host, u"__QMX__ResetCCFMethod")).classes->flags;
    // Exactly 11 entries, so setting flag 9 a second time replaces its value instead of adding
    // another entry.
    ASSERT_EQ(flags.size(), 11U);
    for (const auto& [flag, value] : flags) {
        // Only flag 9 ends true, because the later true write overrides the earlier false one.
        EXPECT_EQ(value, flag == 9) << "flag " << flag;
    }
}

// Names are matched exactly: a change of case, a leading or trailing blank, an unknown name and
// the empty string all select no method body.
TEST(MethodDispatch, NamesThatDifferOrAreUnknownSelectNothing) {
    Host host;
    host.load();
    host::Ref<host::Object> obj = methodObject(host, u"automatic_4mA");
    for (const std::u16string name : {u"AUTOMATIC_4MA", u"automatic_4ma", u" automatic_4mA",
                                      u"automatic_4mA ", u"no_such_method", u""}) {
        SCOPED_TRACE(host::toUtf8(name));
        host.recorder().startRecording();
        // A copy of the object is passed in, so the test can show that the call neither replaces
        // nor clears the object.
        host::Ref<host::Object> inOut = obj;
        const auto result =
            host.model().ComputeMethodAttrs(host.kernel(), host.componentModel(), name, inOut);
        // An unknown name returns the object unchanged and leaves the in-out argument as it was.
        EXPECT_EQ(result, obj);
        EXPECT_EQ(inOut, obj);
        dd::VariantBool inAbort = dd::kFalse;
        // Running an unknown body must not set the abort flag.
        host.model().ExecuteMethodBody(host.kernel(), host.componentModel(), name, inOut, inAbort);
        EXPECT_EQ(inAbort, dd::kFalse);
        // The failure message reads front() only when the check fails, and then the journal is not
        // empty, so front() is never taken on an empty journal.
        EXPECT_TRUE(host.recorder().journal().empty()) << host.recorder().journal().front();
    }
    // The label stays empty because no attribute was computed for any of the rejected names.
    EXPECT_FALSE(asMethod(obj).label.has_value());
}

// Validity returns whatever flag the object holds, whatever name is passed, including
// automatic_4mA and an unknown name.
TEST(MethodValidity, AnswersTheFlagTheMethodObjectHolds) {
    Host host;
    host.load();
    for (const std::u16string name : {u"automatic_4mA", u"__QMX__ResetCCFMethod", u"unknown"}) {
        for (const bool held : {true, false}) {
            // The reset method's object is always passed, so the answer can come only from the
            // stored flag, not from the name.
            host::Ref<host::Object> obj = methodObject(host, u"__QMX__ResetCCFMethod");
            asMethod(obj).validity = held;
            EXPECT_EQ(
                host.model().ComputeMethodValidity(host.kernel(), host.componentModel(), name, obj),
                held)
                << host::toUtf8(name);
            // Asking for validity must not compute attributes as a side effect.
            EXPECT_FALSE(asMethod(obj).label.has_value()) << "validity sets no attribute";
        }
    }
}

} // namespace
