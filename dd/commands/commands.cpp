/*
 * Builds the host's Command objects for the device's HART commands from the constant table
 * kCommands, and tells whether a response code is a warning. Register announces each row to the
 * host by name; Compute later looks the name up in a compile-time index and fills the host's
 * object with the number, the operation, the transactions with their request and reply data items,
 * and a new list of response codes. A static_assert checks every row while compiling, so a
 * malformed table stops the build. Data items resolve their references through the Kernel as they
 * are made, so Compute needs the live ComputeCall.
 */
#include "dd/commands/commands.h"

#include <initializer_list>
#include <iterator>
#include <string>

#include "dd/commands/command_table.h"
#include "dd/commands/data_items.h"
#include "dd/common/name_index.h"
#include "dd/common/registration.h"

namespace dd::commands {

namespace {

// Built while compiling: a duplicate or empty command name fails the build.
constexpr auto kIndex = indexByName(kCommands);

// Only a directly reached, non-constant reference counts; a constant, or a member or element
// reached at run time, never matches even when its name is the same.
constexpr bool isVariable(const DataItemRow& item, std::u16string_view name) {
    return !item.isConstant && item.reference.reach == Reach::Direct && item.reference.name == name;
}

// The host decodes the two status bytes that open every reply like any other item, so every
// reply must start with them and no request may carry them. Transactions are numbered 0 when
// alone, else 1, 2, 3, ...; response codes ascend.
consteval bool wellFormed(const CommandRow& row) {
    // Example: one transaction must be numbered 0; three must be numbered 1, 2, 3 in that order.
    // The post-increment moves `expected` on after each comparison.
    std::int16_t expected = row.transactions.size() == 1 ? 0 : 1;
    for (const TransactionRow& t : row.transactions) {
        // The size test comes first, so the short-circuit keeps begin()[0] and begin()[1] from
        // reading past a reply with fewer than two items.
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
    // The `c + 1 < end` bound leaves nothing to compare for an empty or one-code list. Because
    // `>=` is used, a repeated value also fails: codes 0, 5, 5 fail at the second pair.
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
    // New request and reply lists are set before they are filled, so each starts empty; the
    // transaction is added to the command only once complete.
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
    code->put_Description(row.reason);
    // Every code gets an empty help text; the reason is its only text.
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
        // Each row is registered under its table name as a command item in the host's command
        // list.
        registerItem<host::Command>(call, row.name, host::kCommandKind, &call.commandList);
    }
}

void Compute(const ComputeCall& call, std::u16string_view name,
             const host::Ref<host::Object>& obj) {
    // A name not in the table leaves `obj` untouched; the lookup is exact and case-sensitive.
    if (const auto row = kIndex.find(name)) {
        build(call, kCommands[*row], obj);
    }
}

// Linear scan: the first row with this command number that lists `code` decides. An unknown
// command, or a code it does not list, gives false.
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
