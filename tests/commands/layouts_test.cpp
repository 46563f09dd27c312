#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/commands/command_host.h"
#include "text/localized_text.h"

namespace {

// The definitions as the command tables give them, items written in the notation of
// tests::render. Indexed references are shown for format_table_index 0 and
// variable_array_index 49; element-and-member references as the variable they resolve to.
struct ExpectedTransaction {
    int number;
    std::u16string request, reply;
};
struct ExpectedCode {
    int value, type;
    std::u16string english;
};
struct ExpectedCommand {
    std::u16string name;
    int number, operation;
    std::vector<ExpectedTransaction> transactions;
    std::vector<ExpectedCode> codes;
};

// clang-format off
const std::vector<ExpectedCommand> kExpected{
    {u"read_unique_identifier", 0, 0,
     {{0, u"",
       u"response_code, device_status, 254, manufacturer_id, device_type, request_preambles, universal_revision, transmitter_revision, software_revision, hardware_revision (mask 0xF8), physical_signaling_code (mask 0x07), device_flags, device_id"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"read_pv", 1, 0,
     {{0, u"",
       u"response_code, device_status, lin_units, measured_parameter"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {8, 2, u"Update fail"}, {16, 4, u"Access restricted"}}},
    {u"read_pv_current_and_percent_range", 2, 0,
     {{0, u"",
       u"response_code, device_status, output_current, percent_range"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {8, 2, u"Update fail"}, {16, 4, u"Access restricted"}}},
    {u"read_dynamic_variables_and_pv_current", 3, 0,
     {{0, u"",
       u"response_code, device_status, output_current, lin_units, measured_parameter, temperature_units_edit, temperature_value"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {8, 2, u"Update fail"}, {16, 4, u"Access restricted"}}},
    {u"write_polling_address", 6, 1,
     {{0, u"polling_address",
       u"response_code, device_status, polling_address"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"read_unique_identifier_with_tag", 11, 2,
     {{0, u"tag",
       u"response_code, device_status, 254, manufacturer_id, device_type, request_preambles, universal_revision, transmitter_revision, software_revision, hardware_revision (mask 0xF8), physical_signaling_code (mask 0x07), device_flags, device_id"}},
     {{0, 0, u"No specific error"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"read_message", 12, 0,
     {{0, u"",
       u"response_code, device_status, message"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"read_tag_descriptor_date", 13, 0,
     {{0, u"",
       u"response_code, device_status, tag, descriptor, date"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"read_pv_sensor_info", 14, 0,
     {{0, u"",
       u"response_code, device_status, sensor_serial_number, pressure_unit, sensor_upper_limit, sensor_lower_limit, sensor_minimum_span"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"read_pv_output_info", 15, 0,
     {{0, u"",
       u"response_code, device_status, alarm_selection_code_1, output_transfer_function, pressure_unit, upper_range_value, lower_range_value, pressure_damping, write_protect, private_label_distributor"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"read_final_assembly_number", 16, 0,
     {{0, u"",
       u"response_code, device_status, final_assembly_number"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"write_message", 17, 1,
     {{0, u"message",
       u"response_code, device_status, message"}},
     {{0, 0, u"No specific error"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"write_tag_descriptor_date", 18, 1,
     {{0, u"tag, descriptor, date",
       u"response_code, device_status, tag, descriptor, date"}},
     {{0, 0, u"No specific error"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"write_final_assembly_number", 19, 1,
     {{0, u"final_assembly_number",
       u"response_code, device_status, final_assembly_number"}},
     {{0, 0, u"No specific error"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"write_pv_damping_value", 34, 1,
     {{0, u"pressure_damping",
       u"response_code, device_status, pressure_damping"}},
     {{0, 0, u"No specific error"}, {3, 3, u"Value was too high"}, {4, 3, u"Value was too low"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {8, 1, u"Set to nearest possible value"}, {16, 4, u"Access restricted"}}},
    {u"set_pv_upper_range_value", 36, 2,
     {{0, u"",
       u"response_code, device_status"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {9, 5, u"Applied process too high"}, {10, 5, u"Applied process too low"}, {14, 1, u"Span too small"}, {16, 4, u"Access restricted"}}},
    {u"set_pv_lower_range_value", 37, 2,
     {{0, u"",
       u"response_code, device_status"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {9, 5, u"Applied process too high"}, {10, 5, u"Applied process too low"}, {14, 1, u"New lower range value pushed upper range value over upper sensor limit"}, {16, 4, u"Access restricted"}}},
    {u"reset_configuration_change_flag", 38, 2,
     {{0, u"",
       u"response_code, device_status"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"enter_exit_fixed_pv_current_mode", 40, 2,
     {{0, u"output_current",
       u"response_code, device_status, output_current"}},
     {{0, 0, u"No specific error"}, {3, 3, u"Value was too high"}, {4, 3, u"Value was too low"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {11, 4, u"In multidrop mode"}, {16, 4, u"Access restricted"}}},
    {u"perform_master_reset", 42, 2,
     {{0, u"",
       u"response_code, device_status"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {16, 4, u"Access restricted"}}},
    {u"set_pv_zero", 43, 2,
     {{0, u"",
       u"response_code, device_status"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {9, 5, u"Applied process too high"}, {10, 5, u"Applied process too low"}, {16, 4, u"Access restricted"}}},
    {u"write_pv_units", 44, 1,
     {{0, u"lin_units",
       u"response_code, device_status, lin_units"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"read_additional_transmitter_status", 48, 0,
     {{0, u"",
       u"response_code, device_status, xmtr_specific_status_0, xmtr_specific_status_1, xmtr_specific_status_2"}},
     {{0, 0, u"No specific error"}, {6, 6, u"Field device specific error"}, {8, 2, u"Update In progress"}, {16, 4, u"Access restricted"}}},
    {u"write_number_of_response_preambles", 59, 1,
     {{0, u"response_preambles",
       u"response_code, device_status, response_preambles"}},
     {{0, 0, u"No specific error"}, {3, 3, u"Value was too high"}, {4, 3, u"Value was too low"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"write_burst_command_number", 108, 1,
     {{0, u"burst_command_number",
       u"response_code, device_status, burst_command_number"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"burst_mode_control", 109, 1,
     {{0, u"burst_mode_select",
       u"response_code, device_status, burst_mode_select"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {5, 6, u"Too few data bytes received"}, {6, 6, u"Field device specific error"}, {7, 4, u"In write protect mode"}, {16, 4, u"Access restricted"}}},
    {u"read_display_format", 142, 0,
     {{0, u"format_table_index (index, info)",
       u"response_code, device_status, format_table_index, format"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {5, 6, u"Too few data bytes received"}}},
    {u"read_unit_parameter", 144, 0,
     {{1, u"variable_array_index (index, info)",
       u"response_code, device_status, variable_array_index, lin_units_edit, display_at_04"},
      {2, u"variable_array_index (index, info)",
       u"response_code, device_status, variable_array_index, lin_units_edit, security_locking_DIAGNOSTIC"},
      {3, u"variable_array_index (index, info)",
       u"response_code, device_status, variable_array_index, lin_units_edit, instr_and_softw_no_DIAGNOSTIC"},
      {4, u"49, 0",
       u"response_code, device_status, variable_array_index, lin_units, display_at_04_OFFLINE"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {5, 6, u"Too few data bytes received"}}},
    {u"write_unit_parameter", 145, 1,
     {{1, u"variable_array_index (index, info), lin_units_edit (info), display_at_04",
       u"response_code, device_status, variable_array_index, lin_units_edit, display_at_04"},
      {2, u"variable_array_index (index, info), lin_units_edit (info), display_at_04",
       u"response_code, device_status, variable_array_index, lin_units_edit, security_locking_DIAGNOSTIC"},
      {3, u"49, lin_units_edit (info), display_at_04_OFFLINE",
       u"response_code, device_status, variable_array_index, lin_units_edit, display_at_04_OFFLINE"}},
     {{0, 0, u"No specific error"}, {2, 3, u"Invalid selection"}, {3, 3, u"Value was too high"}, {4, 3, u"Value was too low"}, {5, 6, u"Too few data bytes received"}, {7, 4, u"In write protect mode"}, {8, 2, u"Set to nearest possible value"}, {9, 3, u"Invalid value selection"}, {16, 4, u"Access restricted"}}},
};
// clang-format on

TEST(Commands, RegisteredInOrderIntoTheCommandListWithoutAttributes) {
    substitute::Host host;
    host.load();
    std::vector<std::u16string> expected;
    for (const auto& c : kExpected) {
        expected.push_back(c.name);
    }
    EXPECT_EQ(host.names(host::kCommandKind), expected);

    std::vector<std::u16string> listed;
    for (const auto& ref : dynamic_cast<substitute::ItemList&>(*host.commandList()).items) {
        listed.push_back(tests::nameOf(ref));
        EXPECT_EQ(tests::kindOf(ref), host::kCommandKind);
    }
    EXPECT_EQ(listed, expected);

    for (const auto& name : expected) {
        const auto* command =
            dynamic_cast<substitute::Command*>(host.item(host::kCommandKind, name).get());
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(command->number.has_value());
        EXPECT_FALSE(command->operation.has_value());
        EXPECT_TRUE(tests::transactionsOf(*command).empty());
        EXPECT_TRUE(tests::codesOf(*command).empty());
    }
}

// Each command: a new Command, a new ItemRef naming it (kind 1), appended to the command list,
// Init, then its Definition to the registry. The relation list is not touched.
TEST(Commands, RegistrationCallsPerCommand) {
    substitute::Host host;
    host.recorder().startRecording();
    host.model().InitCommands(host.componentModel(), host.commandList(), host.relationList());
    std::vector<std::string> calls;
    for (const auto& line : host.recorder().journal()) {
        calls.push_back(line);
    }
    ASSERT_EQ(calls.size(), 29U * 6U);
    const std::vector<std::string> first{
        R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["read_unique_identifier",{"I4":1}]})",
        R"({"obj":"ItemList#1","member":"Add","access":"call","args":[{"obj":"ItemRef#1"},{"I4":0},{"I4":0}]})",
        R"({"obj":"Command#1","member":"Init","access":"call","args":[{"obj":"ItemRef#1"}]})",
    };
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), first);
    // Then the registry and the definition are fetched (the shared registration shape fixes
    // which comes first) and the definition is added.
    EXPECT_EQ(
        calls[5],
        R"({"obj":"ItemRegistry#1","member":"Add","access":"call","args":[{"obj":"ItemDefinition#1"}]})");
    EXPECT_TRUE(dynamic_cast<substitute::ItemList&>(*host.relationList()).items.empty());
}

TEST(Commands, DefinitionsMatchTheCommandTables) {
    tests::CommandHost fixture;
    fixture.host.setValue(u"variable_array_index", std::int32_t{49});
    fixture.host.setValue(u"format_table_index", std::int32_t{0});
    for (const auto& c : kExpected) {
        SCOPED_TRACE(host::toUtf8(c.name));
        const auto command = fixture.build(c.name);
        EXPECT_EQ(command->number, c.number);
        EXPECT_EQ(command->operation, c.operation);

        const auto transactions = tests::transactionsOf(*command);
        ASSERT_EQ(transactions.size(), c.transactions.size());
        for (std::size_t t = 0; t < transactions.size(); ++t) {
            SCOPED_TRACE(c.transactions[t].number);
            EXPECT_EQ(transactions[t]->number, c.transactions[t].number);
            ASSERT_TRUE(transactions[t]->request) << "an empty request is still a list";
            EXPECT_EQ(tests::render(transactions[t]->request), c.transactions[t].request);
            EXPECT_EQ(tests::render(transactions[t]->reply), c.transactions[t].reply);
            for (const auto& list : {transactions[t]->request, transactions[t]->reply}) {
                for (const auto* item : tests::itemsOf(list)) {
                    // Constants carry only their byte; references always a Ref and a Mask.
                    EXPECT_EQ(item->type == 0, !item->refSet && !item->mask.has_value());
                    if (item->type == 0) {
                        EXPECT_EQ(item->constant.kind(), host::Variant::Kind::I2);
                    }
                }
            }
        }

        const auto codes = tests::codesOf(*command);
        ASSERT_EQ(codes.size(), c.codes.size());
        for (std::size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(codes[i]->value, c.codes[i].value);
            EXPECT_EQ(codes[i]->type, c.codes[i].type);
            EXPECT_EQ(text::defaultText(codes[i]->description), c.codes[i].english);
            EXPECT_EQ(codes[i]->help, u"");
        }
    }
    EXPECT_TRUE(fixture.host.errors().empty());
}

TEST(Commands, UnregisteredOrMiscasedNamesLeaveObjUntouched) {
    tests::CommandHost fixture;
    host::Ref<host::Object> command = fixture.host.library().create<host::Command>();
    fixture.host.recorder().startRecording();
    for (const auto* name : {u"READ_PV", u"Read_pv", u"read_pv ", u"read_unit_parameters", u""}) {
        host::Ref<host::Object> obj = command;
        EXPECT_EQ(fixture.host.model().ComputeCmdAttrs(fixture.host.kernel(),
                                                       fixture.host.componentModel(), name, obj),
                  command);
    }
    EXPECT_TRUE(fixture.host.recorder().journal().empty());
}

TEST(Commands, TransactionsAreAppendedAndResponseCodesReplaced) {
    tests::CommandHost fixture;
    fixture.host.setValue(u"variable_array_index", std::int32_t{49});
    auto command = fixture.build(u"write_unit_parameter");
    const host::Ref<host::ResponseCodeList> firstCodes = command->responseCodes;
    host::Ref<host::Object> obj = command;
    fixture.host.model().ComputeCmdAttrs(fixture.host.kernel(), fixture.host.componentModel(),
                                         u"write_unit_parameter", obj);
    const auto transactions = tests::transactionsOf(*command);
    ASSERT_EQ(transactions.size(), 6U);
    EXPECT_EQ(transactions[3]->number, 1);
    EXPECT_NE(command->responseCodes, firstCodes);
    EXPECT_EQ(tests::codesOf(*command).size(), 9U);
}

} // namespace
