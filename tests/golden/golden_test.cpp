// Every journal and every definition the component gives a host, compared with the reviewed
// files in tests/golden/: the journal of each data-model member for every item it takes, and
// `show --json` of every item. Any change to what a host sees shows up as a diff of those files;
// `scripts/test.sh --update-golden` rewrites them, and the diff is reviewed like code.
#include <gtest/gtest.h>

#include <sstream>

#include "component/data_model_members.h"
#include "describe.h"
#include "journal.h"
#include "tests/golden/golden_file.h"

namespace {

namespace fs = std::filesystem;
using golden::compareWithGolden;
using golden::kGoldenDir;

// The registered names an item kind's members are called with; the relation members take
// every relation, of both kinds, as `tessaro-dd list relations` names them.
std::vector<std::string> namesOf(host::ItemKind kind) {
    auto host = tool::openHost({});
    std::vector<std::u16string> names = host->names(kind);
    if (kind == host::kRefreshRelationKind) {
        names.clear();
        for (const auto& r : host->relationList()->items) {
            names.emplace_back(static_cast<substitute::ItemRef*>(r.get())->name);
        }
    }
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto& n : names) {
        result.push_back(tool::utf8(n));
    }
    return result;
}

class GoldenJournal : public testing::TestWithParam<component::Member> {};

TEST_P(GoldenJournal, EqualsTheReviewedFile) {
    const component::Member& member = GetParam();
    const std::string name(member.name);
    std::ostringstream journal;
    if (member.kind) {
        for (const std::string& item : namesOf(*member.kind)) {
            journal << "== " << item << "\n";
            tool::writeJournal(journal, journal, {}, {}, name, item);
        }
    } else {
        tool::writeJournal(journal, journal, {}, {}, name, "");
    }
    compareWithGolden(kGoldenDir / "journals" / (name + ".journal"), journal.str());
}

INSTANTIATE_TEST_SUITE_P(EveryMember, GoldenJournal, testing::ValuesIn(component::kMembers),
                         [](const auto& row) { return std::string(row.param.name); });

// The item kinds `tessaro-dd show` describes, with the file each goes to.
struct ShownKind {
    host::ItemKind kind;
    const char* file;
};
constexpr ShownKind kShownKinds[] = {
    {host::kVariableKind,        "variables"  },
    {host::kCommandKind,         "commands"   },
    {host::kMenuKind,            "menus"      },
    {host::kMethodKind,          "methods"    },
    {host::kRefreshRelationKind, "relations"  },
    {host::kItemArrayKind,       "arrays"     },
    {host::kCollectionKind,      "collections"},
};

class GoldenDefinitions : public testing::TestWithParam<ShownKind> {};

TEST_P(GoldenDefinitions, EqualTheReviewedFile) {
    const ShownKind& shown = GetParam();
    nlohmann::ordered_json documents = nlohmann::ordered_json::object();
    for (const std::string& item : namesOf(shown.kind)) {
        auto host = tool::openHost({});
        documents[item] = tool::describeItem(*host, shown.kind, tool::utf16(item));
    }
    compareWithGolden(kGoldenDir / "definitions" / (std::string(shown.file) + ".json"),
                      documents.dump(2, ' ', false, tool::kReplaceInvalid) + "\n");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, GoldenDefinitions, testing::ValuesIn(kShownKinds),
                         [](const auto& row) { return std::string(row.param.file); });

} // namespace
