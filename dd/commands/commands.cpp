#include "dd/commands/commands.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <string>

#include "dd/commands/data_items.h"
#include "dd/commands/response_texts.h"
#include "dd/common/name_index.h"
#include "dd/common/registration.h"

namespace dd::commands {

namespace {

// HART command operations.
constexpr std::int32_t kRead = 0;
constexpr std::int32_t kWrite = 1;
constexpr std::int32_t kCommand = 2;

// Response-code classes of the HART device description language.
constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kMiscWarning = 1;
constexpr std::int32_t kDataEntryWarning = 2;
constexpr std::int32_t kDataEntryError = 3;
constexpr std::int32_t kModeError = 4;
constexpr std::int32_t kProcessError = 5;
constexpr std::int32_t kMiscError = 6;

// Request and reply in wire order: the first item is the first byte of the data field. Every
// reply opens with the two status bytes.
struct TransactionRow {
    std::int16_t number;
    std::initializer_list<DataItemRow> request;
    std::initializer_list<DataItemRow> reply;
};

struct ResponseCodeRow {
    std::int16_t value;
    std::int32_t type;
    Reason reason;
};

struct CommandRow {
    std::u16string_view name;
    std::int16_t number;
    std::int32_t operation;
    std::initializer_list<TransactionRow> transactions;
    std::initializer_list<ResponseCodeRow> responseCodes;
};

constexpr DataItemRow kResponseCode = variable(u"response_code");
constexpr DataItemRow kDeviceStatus = variable(u"device_status");

constexpr ResponseCodeRow kNoError{0, kSuccess, Reason::NoSpecificError};
constexpr ResponseCodeRow kInvalidSelection{2, kDataEntryError, Reason::InvalidSelection};
constexpr ResponseCodeRow kTooHigh{3, kDataEntryError, Reason::ValueTooHigh};
constexpr ResponseCodeRow kTooLow{4, kDataEntryError, Reason::ValueTooLow};
constexpr ResponseCodeRow kTooFewBytes{5, kMiscError, Reason::TooFewDataBytes};
constexpr ResponseCodeRow kDeviceError{6, kMiscError, Reason::FieldDeviceSpecificError};
constexpr ResponseCodeRow kWriteProtected{7, kModeError, Reason::WriteProtectMode};
constexpr ResponseCodeRow kProcessTooHigh{9, kProcessError, Reason::AppliedProcessTooHigh};
constexpr ResponseCodeRow kProcessTooLow{10, kProcessError, Reason::AppliedProcessTooLow};
constexpr ResponseCodeRow kAccessRestricted{16, kModeError, Reason::AccessRestricted};

constexpr std::array<CommandRow, 29> kCommands{
    {
     {u"read_unique_identifier",
         0,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus, constant(254), variable(u"manufacturer_id"),
            variable(u"device_type"), variable(u"request_preambles"),
            variable(u"universal_revision"), variable(u"transmitter_revision"),
            variable(u"software_revision"), masked(u"hardware_revision", 0xF8),
            masked(u"physical_signaling_code", 0x07), variable(u"device_flags"),
            variable(u"device_id")}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"read_pv",
         1,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus,
            member(1, u"DIGITAL_UNITS", uR"(00\\02\\0501\\UNIV5: 668, 94)"),
            member(1, u"DIGITAL_VALUE", uR"(00\\02\\0501\\UNIV5: 668,132)")}}},
         {kNoError, kDeviceError, {8, kDataEntryWarning, Reason::UpdateFail}, kAccessRestricted}},
     {u"read_pv_current_and_percent_range",
         2,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus,
            member(1, u"ANALOG_VALUE", uR"(00\\02\\0501\\UNIV5: 694, 94)"),
            member(1, u"PERCENT_RANGE", uR"(00\\02\\0501\\UNIV5: 694,131)")}}},
         {kNoError, kDeviceError, {8, kDataEntryWarning, Reason::UpdateFail}, kAccessRestricted}},
     {u"read_dynamic_variables_and_pv_current",
         3,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus,
            member(1, u"ANALOG_VALUE", uR"(11\\07\\0202\\VR070202: 139, 39)"),
            member(1, u"DIGITAL_UNITS", uR"(11\\07\\0202\\VR070202: 140, 39)"),
            member(1, u"DIGITAL_VALUE", uR"(11\\07\\0202\\VR070202: 141, 39)"),
            member(2, u"DIGITAL_UNITS", uR"(11\\07\\0202\\VR070202: 142, 39)"),
            member(2, u"DIGITAL_VALUE", uR"(11\\07\\0202\\VR070202: 143, 39)")}}},
         {kNoError, kDeviceError, {8, kDataEntryWarning, Reason::UpdateFail}, kAccessRestricted}},
     {u"write_polling_address",
         6,
         kWrite,
         {{0,
           {variable(u"polling_address")},
           {kResponseCode, kDeviceStatus, variable(u"polling_address")}}},
         {kNoError, kInvalidSelection, kTooFewBytes, kDeviceError, kWriteProtected,
          kAccessRestricted}},
     {u"read_unique_identifier_with_tag",
         11,
         kCommand,
         {{0,
           {variable(u"tag")},
           {kResponseCode, kDeviceStatus, constant(254), variable(u"manufacturer_id"),
            variable(u"device_type"), variable(u"request_preambles"),
            variable(u"universal_revision"), variable(u"transmitter_revision"),
            variable(u"software_revision"), masked(u"hardware_revision", 0xF8),
            masked(u"physical_signaling_code", 0x07), variable(u"device_flags"),
            variable(u"device_id")}}},
         {kNoError, kTooFewBytes, kDeviceError, kAccessRestricted}},
     {u"read_message",
         12,
         kRead,
         {{0, {}, {kResponseCode, kDeviceStatus, variable(u"message")}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"read_tag_descriptor_date",
         13,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus, variable(u"tag"), variable(u"descriptor"),
            variable(u"date")}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"read_pv_sensor_info",
         14,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus,
            member(1, u"SENSOR_SERIAL_NUMBER", uR"(00\\02\\0501\\UNIV5: 928, 64)"),
            member(1, u"SENSOR_UNITS", uR"(00\\02\\0501\\UNIV5: 928,109)"),
            member(1, u"UPPER_SENSOR_LIMIT", uR"(00\\02\\0501\\UNIV5: 929, 64)"),
            member(1, u"LOWER_SENSOR_LIMIT", uR"(00\\02\\0501\\UNIV5: 929,107)"),
            member(1, u"MINIMUM_SPAN", uR"(00\\02\\0501\\UNIV5: 930, 64)")}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"read_pv_output_info",
         15,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus,
            member(1, u"ALARM_CODE", uR"(00\\02\\0501\\UNIV5: 997, 64)"),
            member(1, u"TRANSFER_FUNCTION", uR"(00\\02\\0501\\UNIV5: 997, 99)"),
            member(1, u"RANGE_UNITS", uR"(00\\02\\0501\\UNIV5: 998, 64)"),
            member(1, u"UPPER_RANGE_VALUE", uR"(00\\02\\0501\\UNIV5: 998,100)"),
            member(1, u"LOWER_RANGE_VALUE", uR"(00\\02\\0501\\UNIV5: 998,142)"),
            member(1, u"DAMPING_VALUE", uR"(00\\02\\0501\\UNIV5: 999, 64)"),
            variable(u"write_protect"), variable(u"private_label_distributor")}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"read_final_assembly_number",
         16,
         kRead,
         {{0, {}, {kResponseCode, kDeviceStatus, variable(u"final_assembly_number")}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"write_message",
         17,
         kWrite,
         {{0, {variable(u"message")}, {kResponseCode, kDeviceStatus, variable(u"message")}}},
         {kNoError, kTooFewBytes, kDeviceError, kWriteProtected, kAccessRestricted}},
     {u"write_tag_descriptor_date",
         18,
         kWrite,
         {{0,
           {variable(u"tag"), variable(u"descriptor"), variable(u"date")},
           {kResponseCode, kDeviceStatus, variable(u"tag"), variable(u"descriptor"),
            variable(u"date")}}},
         {kNoError, kTooFewBytes, kDeviceError, kWriteProtected, kAccessRestricted}},
     {u"write_final_assembly_number",
         19,
         kWrite,
         {{0,
           {variable(u"final_assembly_number")},
           {kResponseCode, kDeviceStatus, variable(u"final_assembly_number")}}},
         {kNoError, kTooFewBytes, kDeviceError, kWriteProtected, kAccessRestricted}},
     {u"write_pv_damping_value",
         34,
         kWrite,
         {{0,
           {member(1, u"DAMPING_VALUE", uR"(00\\03\\0701\\COMMON7: 130, 48)")},
           {kResponseCode, kDeviceStatus,
            member(1, u"DAMPING_VALUE", uR"(00\\03\\0701\\COMMON7: 135, 78)")}}},
         {kNoError,
          kTooHigh,
          kTooLow,
          kTooFewBytes,
          kDeviceError,
          kWriteProtected,
          {8, kMiscWarning, Reason::SetToNearestValue},
          kAccessRestricted}},
     {u"set_pv_upper_range_value",
         36,
         kCommand,
         {{0, {}, {kResponseCode, kDeviceStatus}}},
         {kNoError,
          kDeviceError,
          kWriteProtected,
          kProcessTooHigh,
          kProcessTooLow,
          {14, kMiscWarning, Reason::SpanTooSmall},
          kAccessRestricted}},
     {u"set_pv_lower_range_value",
         37,
         kCommand,
         {{0, {}, {kResponseCode, kDeviceStatus}}},
         {kNoError,
          kDeviceError,
          kWriteProtected,
          kProcessTooHigh,
          kProcessTooLow,
          {14, kMiscWarning, Reason::LowerRangePushedUpperRange},
          kAccessRestricted}},
     {u"reset_configuration_change_flag",
         38,
         kCommand,
         {{0, {}, {kResponseCode, kDeviceStatus}}},
         {kNoError, kDeviceError, kWriteProtected, kAccessRestricted}},
     {u"enter_exit_fixed_pv_current_mode",
         40,
         kCommand,
         {{0,
           {member(1, u"ANALOG_VALUE", uR"(00\\03\\0701\\COMMON7: 331, 48)")},
           {kResponseCode, kDeviceStatus,
            member(1, u"ANALOG_VALUE", uR"(00\\03\\0701\\COMMON7: 335, 78)")}}},
         {kNoError,
          kTooHigh,
          kTooLow,
          kTooFewBytes,
          kDeviceError,
          kWriteProtected,
          {11, kModeError, Reason::MultidropMode},
          kAccessRestricted}},
     {u"perform_master_reset",
         42,
         kCommand,
         {{0, {}, {kResponseCode, kDeviceStatus}}},
         {kNoError, kDeviceError, kAccessRestricted}},
     {u"set_pv_zero",
         43,
         kCommand,
         {{0, {}, {kResponseCode, kDeviceStatus}}},
         {kNoError, kDeviceError, kWriteProtected, kProcessTooHigh, kProcessTooLow,
          kAccessRestricted}},
     {u"write_pv_units",
         44,
         kWrite,
         {{0,
           {member(1, u"DIGITAL_UNITS", uR"(00\\03\\0701\\COMMON7: 440, 48)")},
           {kResponseCode, kDeviceStatus,
            member(1, u"DIGITAL_UNITS", uR"(00\\03\\0701\\COMMON7: 445, 78)")}}},
         {kNoError, kInvalidSelection, kTooFewBytes, kDeviceError, kWriteProtected,
          kAccessRestricted}},
     {u"read_additional_transmitter_status",
         48,
         kRead,
         {{0,
           {},
           {kResponseCode, kDeviceStatus, variable(u"xmtr_specific_status_0"),
            variable(u"xmtr_specific_status_1"), variable(u"xmtr_specific_status_2")}}},
         {kNoError,
          kDeviceError,
          {8, kDataEntryWarning, Reason::UpdateInProgress},
          kAccessRestricted}},
     {u"write_number_of_response_preambles",
         59,
         kWrite,
         {{0,
           {variable(u"response_preambles")},
           {kResponseCode, kDeviceStatus, variable(u"response_preambles")}}},
         {kNoError, kTooHigh, kTooLow, kTooFewBytes, kDeviceError, kWriteProtected,
          kAccessRestricted}},
     {u"write_burst_command_number",
         108,
         kWrite,
         {{0,
           {variable(u"burst_command_number")},
           {kResponseCode, kDeviceStatus, variable(u"burst_command_number")}}},
         {kNoError, kInvalidSelection, kTooFewBytes, kDeviceError, kWriteProtected,
          kAccessRestricted}},
     {u"burst_mode_control",
         109,
         kWrite,
         {{0,
           {variable(u"burst_mode_select")},
           {kResponseCode, kDeviceStatus, variable(u"burst_mode_select")}}},
         {kNoError, kInvalidSelection, kTooFewBytes, kDeviceError, kWriteProtected,
          kAccessRestricted}},
     {u"read_display_format",
         142,
         kRead,
         {{0,
           {variable(u"format_table_index", kIndexInfo)},
           {kResponseCode, kDeviceStatus, variable(u"format_table_index"),
            indexed(u"format_table", u"format_table_index",
                    uR"(11\\07\\0202\\VR070202:2425, 22)")}}},
         {kNoError, kInvalidSelection, kTooFewBytes}},
     // Parameter access by number: transactions 1 to 3 pick the parameter through the index
        // table, transaction 4 addresses parameter 49 directly.
        {u"read_unit_parameter",
         144,
         kRead,
         {{1,
           {variable(u"variable_array_index", kIndexInfo)},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 708, 37)"),
            indexed(u"variable_array_val", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 709, 36)")}},
          {2,
           {variable(u"variable_array_index", kIndexInfo)},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 724, 37)"),
            variable(u"security_locking_DIAGNOSTIC")}},
          {3,
           {variable(u"variable_array_index", kIndexInfo)},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 740, 37)"),
            variable(u"instr_and_softw_no_DIAGNOSTIC")}},
          {4,
           {constant(49), constant(0)},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"), variable(u"lin_units"),
            variable(u"display_at_04_OFFLINE")}}},
         {kNoError, kInvalidSelection, kTooFewBytes}},
     {u"write_unit_parameter",
         145,
         kWrite,
         {{1,
           {variable(u"variable_array_index", kIndexInfo),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 789, 37)", kInfo),
            indexed(u"variable_array_val", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 790, 36)")},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 797, 37)"),
            indexed(u"variable_array_val", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 798, 36)")}},
          {2,
           {variable(u"variable_array_index", kIndexInfo),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 807, 37)", kInfo),
            indexed(u"variable_array_val", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 808, 36)")},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"),
            indexed(u"variable_array_unit", u"variable_array_index",
                    uR"(11\\07\\0702\\VR070702: 815, 37)"),
            variable(u"security_locking_DIAGNOSTIC")}},
          {3,
           {constant(49), variable(u"lin_units_edit", kInfo), variable(u"display_at_04_OFFLINE")},
           {kResponseCode, kDeviceStatus, variable(u"variable_array_index"),
            variable(u"lin_units_edit"), variable(u"display_at_04_OFFLINE")}}},
         {kNoError,
          kInvalidSelection,
          kTooHigh,
          kTooLow,
          kTooFewBytes,
          kWriteProtected,
          {8, kDataEntryWarning, Reason::SetToNearestValueEnglishOnly},
          {9, kDataEntryError, Reason::InvalidValueSelection},
          kAccessRestricted}},
     }
};

constexpr auto kIndex = indexByName(kCommands);

constexpr bool isVariable(const DataItemRow& item, std::u16string_view name) {
    return item.source == Source::Variable && item.name == name;
}

// The host decodes the two status bytes that open every reply like any other item, so every
// reply must start with them and no request may carry them. Transactions are numbered 0 when
// alone, else 1, 2, 3, ...; response codes ascend.
consteval bool wellFormed(const CommandRow& row) {
    std::int16_t expected = row.transactions.size() == 1 ? 0 : 1;
    for (const TransactionRow& t : row.transactions) {
        if (t.number != expected++ || t.reply.size() < 2 ||
            !isVariable(t.reply.begin()[0], u"response_code") ||
            !isVariable(t.reply.begin()[1], u"device_status")) {
            return false;
        }
        for (const DataItemRow& item : t.request) {
            if (isVariable(item, u"response_code") || isVariable(item, u"device_status")) {
                return false;
            }
        }
    }
    for (const auto* c = row.responseCodes.begin(); c + 1 < row.responseCodes.end(); ++c) {
        if (c[0].value >= c[1].value) {
            return false;
        }
    }
    return true;
}

consteval bool allWellFormed() {
    for (const CommandRow& row : kCommands) {
        if (!wellFormed(row)) {
            return false;
        }
    }
    return true;
}
static_assert(allWellFormed());

// The items are made last first and each is put in front, so the list ends in wire order.
template <class GetList>
void fillFrontFirst(const ComputeCall& call, std::initializer_list<DataItemRow> items,
                    const GetList& list) {
    for (auto it = std::rbegin(items); it != std::rend(items); ++it) {
        const host::Ref<host::DataItem> item = makeDataItem(call, *it);
        list()->Add(item, 1, 0);
    }
}

void addTransaction(const ComputeCall& call, const host::Ref<host::Command>& command,
                    const TransactionRow& row) {
    const host::Ref<host::Transaction> transaction = call.library.create<host::Transaction>();
    transaction->put_Number(row.number);
    transaction->putref_Request(call.library.create<host::DataItemList>());
    fillFrontFirst(call, row.request, [&] { return transaction->get_Request(); });
    transaction->putref_Reply(call.library.create<host::DataItemList>());
    fillFrontFirst(call, row.reply, [&] { return transaction->get_Reply(); });
    command->get_Transactions()->Add(transaction);
}

void addResponseCode(const ComputeCall& call, const host::Ref<host::Command>& command,
                     const ResponseCodeRow& row) {
    const host::Ref<host::ResponseCode> code = call.library.create<host::ResponseCode>();
    code->put_Value(row.value);
    code->put_Type(row.type);
    code->put_Description(reasonText(row.reason));
    code->put_Help({});
    command->get_ResponseCodes()->Add(code);
}

// Transactions are appended to the list the host supplies; the response codes always go to
// a new list.
void build(const ComputeCall& call, const CommandRow& row, const host::Ref<host::Object>& obj) {
    const host::Ref<host::Command> command = host::require<host::Command>(obj, "Obj");
    command->put_Number(row.number);
    command->put_Operation(row.operation);
    for (const TransactionRow& transaction : row.transactions) {
        addTransaction(call, command, transaction);
    }
    command->putref_ResponseCodes(call.library.create<host::ResponseCodeList>());
    for (const ResponseCodeRow& code : row.responseCodes) {
        addResponseCode(call, command, code);
    }
}

} // namespace

void Register(const InitCall& call) {
    for (const CommandRow& row : kCommands) {
        registerItem<host::Command>(call, row.name, host::kCommandKind, &call.commandList);
    }
}

void Compute(const ComputeCall& call, std::u16string_view name,
             const host::Ref<host::Object>& obj) {
    if (const auto row = kIndex.find(name)) {
        build(call, kCommands[*row], obj);
    }
}

bool isWarning(std::int16_t command, std::uint8_t code) {
    for (const CommandRow& row : kCommands) {
        if (row.number != command) {
            continue;
        }
        for (const ResponseCodeRow& rc : row.responseCodes) {
            if (rc.value == code) {
                return rc.type == kMiscWarning || rc.type == kDataEntryWarning;
            }
        }
    }
    return false;
}

} // namespace dd::commands
