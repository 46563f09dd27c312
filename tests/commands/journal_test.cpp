/*
 * Checks the exact sequence of host calls the component makes while computing a command, as
 * recorded in the substitute host's journal. Each test loads a fresh CommandHost and records one
 * command through record. It then either compares the journal line by line as canonical JSON or
 * picks out the calls that matter, such as Define, Constant, Mask and Add.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "substitute/journal_reader.h"
#include "tests/commands/command_host.h"

namespace {

using substitute::JournalCall;
using substitute::journalJson;

// Recording starts just before the compute; the journal is then read back as parsed calls.
std::vector<JournalCall> record(tests::CommandHost& fixture, const std::u16string& command) {
    fixture.host.recorder().startRecording();
    fixture.host.compute(host::kCommandKind, command);
    return substitute::readJournal(fixture.host.recorder().journal());
}

// A call as one JSON object with its keys in alphabetical order.
std::string sortedLine(const JournalCall& l) {
    // Keys come out as access, args, member, obj, result, which is alphabetical; args and result
    // appear only when present, so a plain get has no args key.
    std::string out = R"({"access":")" + std::string(substitute::accessName(l.access)) + '"';
    if (!l.args.empty()) {
        out += R"(,"args":)" + l.argsJson();
    }
    out += R"(,"member":")" + l.member + R"(","obj":")" + l.obj + '"';
    if (l.result) {
        out += R"(,"result":)" + l.result->json;
    }
    return out + "}";
}

// The whole conversation for a small command: number and operation, the transaction with
// its request set before its reply, reply items made last first and each put in front, then
// a new response-code list filled in order.
TEST(CommandJournal, ReadMessageCallByCall) {
    tests::CommandHost fixture;
    const auto lines = record(fixture, u"read_message");
    // Descriptions are compared by their English default; their sections have tests of
    // their own.
    std::vector<std::string> text;
    // Taken by copy, so trimming a description leaves lines unchanged.
    for (auto l : lines) {
        if (l.member == "Description") {
            auto& description = l.args.at(0);
            // Example: "No specific error|..." keeps "No specific error"; a text with no '|' stays
            // whole, as find gives npos.
            description.text = description.text.substr(0, description.text.find('|'));
            // The JSON form is rebuilt as a plain quoted string, so the trimmed text must need no
            // escaping.
            description.json = '"' + description.text + '"';
        }
        text.push_back(sortedLine(l));
    }
    // The six calls that make reply item n for variable: type 1, define the reference, set it,
    // mask 0, fetch the reply list, and add the item with 1 and 0.
    auto item = [](int n, const std::string& variable) {
        const std::string d = "DataItem#" + std::to_string(n);
        const std::string r = "ItemRef#" + std::to_string(n);
        return std::vector<std::string>{
            R"({"access":"let","args":[{"I4":1}],"member":"Type","obj":")" + d + R"("})",
            R"({"access":"call","args":[")" + variable +
                R"(",{"I4":0}],"member":"Define","obj":")" + r + R"("})",
            R"({"access":"set","args":[{"obj":")" + r + R"("}],"member":"Ref","obj":")" + d +
                R"("})",
            R"({"access":"let","args":[{"I4":0}],"member":"Mask","obj":")" + d + R"("})",
            R"({"access":"get","member":"Reply","obj":"Transaction#1","result":{"obj":"DataItemList#2"}})",
            R"({"access":"call","args":[{"obj":")" + d +
                R"("},{"I4":1},{"I4":0}],"member":"Add","obj":"DataItemList#2"})",
        };
    };
    // The six calls for response code n: value as I2, type as I4, a description, an empty help,
    // then the command's code list is fetched and the code added.
    auto code = [](int n, int value, int type, const std::string& description) {
        const std::string c = "ResponseCode#" + std::to_string(n);
        return std::vector<std::string>{
            R"({"access":"let","args":[{"I2":)" + std::to_string(value) +
                R"(}],"member":"Value","obj":")" + c + R"("})",
            R"({"access":"let","args":[{"I4":)" + std::to_string(type) +
                R"(}],"member":"Type","obj":")" + c + R"("})",
            R"({"access":"let","args":[")" + description + R"("],"member":"Description","obj":")" +
                c + R"("})",
            R"({"access":"let","args":[""],"member":"Help","obj":")" + c + R"("})",
            R"({"access":"get","member":"ResponseCodes","obj":"Command#1","result":{"obj":"ResponseCodeList#1"}})",
            R"({"access":"call","args":[{"obj":")" + c +
                R"("}],"member":"Add","obj":"ResponseCodeList#1"})",
        };
    };
    // Command 12 with operation 0; transaction number 0 gets its request list before its reply
    // list.
    std::vector<std::string> expected{
        R"({"access":"let","args":[{"I2":12}],"member":"Number","obj":"Command#1"})",
        R"({"access":"let","args":[{"I4":0}],"member":"Operation","obj":"Command#1"})",
        R"({"access":"let","args":[{"I2":0}],"member":"Number","obj":"Transaction#1"})",
        R"({"access":"set","args":[{"obj":"DataItemList#1"}],"member":"Request","obj":"Transaction#1"})",
        R"({"access":"set","args":[{"obj":"DataItemList#2"}],"member":"Reply","obj":"Transaction#1"})",
    };
    // Reply items appear as message, device_status, response_code, numbered 1 to 3 in both
    // DataItem and ItemRef.
    for (const auto& part :
         {item(1, "message"), item(2, "device_status"), item(3, "response_code")}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.push_back(
        R"({"access":"get","member":"Transactions","obj":"Command#1","result":{"obj":"TransactionList#1"}})");
    expected.push_back(
        R"({"access":"call","args":[{"obj":"Transaction#1"}],"member":"Add","obj":"TransactionList#1"})");
    expected.push_back(
        R"({"access":"set","args":[{"obj":"ResponseCodeList#1"}],"member":"ResponseCodes","obj":"Command#1"})");
    // Example: code(2, 6, 6, ...) expects Value I2 6 and Type I4 6 on ResponseCode#2.
    for (const auto& part :
         {code(1, 0, 0, "No specific error"), code(2, 6, 6, "Field device specific error"),
          code(3, 16, 4, "Access restricted")}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    // ASSERT stops on a length mismatch so the loop never indexes past either vector; failures
    // name the line counted from one.
    ASSERT_EQ(text.size(), expected.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(text[i], expected[i]) << "journal line " << i + 1;
    }
}

// Command 0: the reply is built last item first, so the journal meets device_id first, the
// two masked items as physical_signaling_code (0x07) before hardware_revision (0xF8), and the
// constant 254 as an I2 just before the two status items.
TEST(CommandJournal, ReadUniqueIdentifierBuildsItsReplyFromTheBack) {
    tests::CommandHost fixture;
    const auto lines = record(fixture, u"read_unique_identifier");
    std::vector<std::string> made;
    // made gets one entry per item, either the defined variable's name or a constant's JSON; a
    // nonzero mask is appended to the entry last made.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (l.member == "Define") {
            made.push_back(l.args.at(0).text);
        } else if (l.member == "Constant") {
            made.push_back(l.args.at(0).json);
        } else if (l.member == "Mask" && l.args.at(0).text != "0") {
            made.back() += " mask " + l.args.at(0).text;
        } else if (l.member == "Add" && l.obj == "DataItemList#2") {
            EXPECT_EQ(l.args.at(1).json, journalJson(R"({"I4":1})"));
            EXPECT_EQ(l.args.at(2).json, journalJson(R"({"I4":0})"));
        }
    }
    EXPECT_EQ(made, (std::vector<std::string>{
                        "device_id", "device_flags", "physical_signaling_code mask 7",
                        "hardware_revision mask 248", "software_revision", "transmitter_revision",
                        "universal_revision", "request_preambles", "device_type", "manufacturer_id",
                        R"({"I2":254})", "device_status", "response_code"}));
    // The constant item gets its type and byte only.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The indexes need a line before each Constant and two after it.
        if (lines[i].member == "Constant") {
            EXPECT_EQ(lines[i - 1].member, "Type");
            EXPECT_EQ(lines[i - 1].args.at(0).json, journalJson(R"({"I4":0})"));
            EXPECT_EQ(lines[i + 2].member, "Add");
        }
    }
    // The compute reported no errors to the host.
    EXPECT_TRUE(fixture.host.errors().empty());
}

// An element-and-member reference, call by call.
TEST(CommandJournal, MemberReferenceAsksTheKernelStepByStep) {
    tests::CommandHost fixture;
    const auto lines = record(fixture, u"write_pv_units");
    std::vector<std::string> calls;
    for (const auto& l : lines) {
        // Only the calls made before the reply list is set are collected.
        if (l.obj == "Transaction#1" && l.member == "Reply") {
            break;
        }
        calls.push_back(l.obj + "." + l.member);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "Command#1.Number", "Command#1.Operation", "Transaction#1.Number",
                         "Transaction#1.Request", "DataItem#1.Type", "ItemRef#1.Define",
                         "Kernel#1.GetArray", "ItemArray#1.Definition", "ItemDefinition#1.AsArray",
                         "Kernel#1.GetArrayElement", "ItemDefinition#2.AsCollection",
                         "Kernel#1.GetCollectionMember", "ItemDefinition#3.Ref", "ItemRef#2.Kind",
                         "DataItem#1.Ref", "DataItem#1.Mask", "Transaction#1.Request",
                         "DataItemList#1.Add"}));
    // Index 5 is ItemRef#1.Define, naming the array dynamic_variables with I4 8.
    EXPECT_EQ(lines[5].argsJson(), journalJson(R"(["dynamic_variables",{"I4":8}])"));
    // Index 9 is Kernel#1.GetArrayElement; its second argument is I2 1.
    EXPECT_EQ(lines[9].args.at(1).json, journalJson(R"({"I2":1})"));
    // Index 11 is Kernel#1.GetCollectionMember, which asks for DIGITAL_UNITS.
    EXPECT_EQ(lines[11].args.at(1).text, "DIGITAL_UNITS");
}

} // namespace
