#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dd/registry/registered_items.h"
#include "host/error.h"

namespace {

using Names = std::vector<std::u16string_view>;

// The row of `name` by the plain rule: the first row of that exact name, in table order.
std::optional<std::size_t> scan(const Names& names, std::u16string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

// Names that come close to `name`: one unit changed at its start, middle and end, one unit
// more or less, another letter case in the middle. Names shorter than four units, or that
// share a length and both ends with another, are where a shortcut of the index would fail.
std::vector<std::u16string> nearMisses(std::u16string_view name) {
    std::vector<std::u16string> out;
    for (const std::size_t at : {std::size_t{0}, name.size() / 2, name.size() - 1}) {
        std::u16string changed(name);
        changed[at] = static_cast<char16_t>(changed[at] ^ 1U);
        out.push_back(changed);
        std::u16string cased(name);
        cased[at] = static_cast<char16_t>(cased[at] ^ 0x20U);
        out.push_back(cased);
    }
    out.emplace_back(name.substr(1));
    out.emplace_back(name.substr(0, name.size() - 1));
    out.push_back(std::u16string(name) + u"_");
    out.push_back(u"_" + std::u16string(name));
    return out;
}

template <class Index> void expectIndexMatchesScan(const Index& index, const Names& names) {
    for (std::size_t row = 0; row < names.size(); ++row) {
        EXPECT_EQ(index.find(names[row]), row) << host::toUtf8(names[row]);
        for (const std::u16string& other : nearMisses(names[row])) {
            EXPECT_EQ(index.find(other), scan(names, other)) << host::toUtf8(other);
        }
    }
    EXPECT_EQ(index.find(u""), std::nullopt);
}

template <class Row, std::size_t N> Names namesOf(const std::array<Row, N>& rows) {
    Names out;
    for (const Row& row : rows) {
        out.push_back(row.name);
    }
    return out;
}

// Every item table's index finds each of its names at its own row, and a name close to one
// exactly where a scan of the table finds it.
TEST(NameIndex, FindsWhatAScanOfTheTableFinds) {
    using namespace dd;
    expectIndexMatchesScan(registry::kVariableNames, namesOf(variables::kVariables));
    expectIndexMatchesScan(registry::kMenuNames, namesOf(menus::kMenus));
    expectIndexMatchesScan(registry::kMethodNames, namesOf(methods::kMethods));
    expectIndexMatchesScan(registry::kArrayNames, namesOf(arrays::kArrays));
    expectIndexMatchesScan(registry::kCollectionNames, namesOf(arrays::kCollections));
    expectIndexMatchesScan(registry::kCommandNames, namesOf(commands::kCommands));
    expectIndexMatchesScan(registry::kRelationNames, namesOf(relations::kRelations));
}

// Short names, and names that share their length, their first and their last four units,
// found at run time and while compiling alike.
constexpr std::array<std::u16string_view, 9> kTricky{
    u"a",         u"ab",        u"abc",
    u"abcd",      u"abce",      u"abcdXefgh",
    u"abcdYefgh", u"abcdZefgh", u"\u00e9\u4e2d\u0001x",
};
constexpr auto kTrickyIndex = dd::NameIndex<kTricky.size()>(kTricky);
static_assert(kTrickyIndex.find(u"abcdYefgh") == 6);
static_assert(kTrickyIndex.find(u"abcdWefgh") == std::nullopt);
static_assert(kTrickyIndex.find(u"abc") == 2);

TEST(NameIndex, TellsApartNamesThatShareLengthAndBothEnds) {
    expectIndexMatchesScan(kTrickyIndex, Names(kTricky.begin(), kTricky.end()));
    EXPECT_EQ(kTrickyIndex.find(u"abcdWefgh"), std::nullopt);
    // A zero unit is a unit: the key pads a short name with zeros, its length tells them apart.
    EXPECT_EQ(kTrickyIndex.find(std::u16string_view(u"ab\0", 3)), std::nullopt);
    EXPECT_EQ(kTrickyIndex.find(std::u16string_view(u"abc\0", 4)), std::nullopt);
}

} // namespace
