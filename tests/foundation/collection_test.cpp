// The component's collection as a client of the host's automation language uses it: insertion
// before and after an element, removal, keys without regard to letter case, and that language's
// error numbers with the collection left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dd/common/collection.h"
#include "host/run_time_errors.h"

namespace {

using dd::Collection;
using host::Empty;
using host::RunTimeError;
using host::Variant;

// "a", "b", "c" under the keys "KA", "KB", "KC".
host::Ref<Collection> abc() {
    // Keys are given in capitals so that lookups written in small letters also test case folding;
    // each call builds a new collection, so every case starts from "abc".
    auto c = host::make<Collection>();
    c->Add(u"a", u"KA");
    c->Add(u"b", u"KB");
    c->Add(u"c", u"KC");
    return c;
}

// Joins the elements in enumeration order, so "a", "x", "b", "c" reads "axbc"; every element must
// hold a string, since as<std::u16string>() is applied to each.
std::u16string order(Collection& c) {
    std::u16string out;
    for (const Variant& item : c.Enumerate()) {
        out += item.as<std::u16string>();
    }
    return out;
}

// Before and after name an existing element by 1-based position of any integer or real type, or by
// key in any letter case: before position 3 puts x in front of "c", giving "abxc", and after
// position 3 follows the last element, like a plain append.
TEST(CollectionPlacement, BeforeAndAfterNameAnElementByPositionOrKey) {
    const struct {
        const char* what;
        Variant before;
        Variant after;
        std::u16string expected;
    } cases[] = {
        {"appended",               Empty{},         Empty{},         u"abcx"},
        {"before position 1",      std::int32_t{1}, Empty{},         u"xabc"},
        {"before position 3 (R8)", 3.0,             Empty{},         u"abxc"},
        {"before key kb",          u"kb",           Empty{},         u"axbc"},
        {"after position 3",       Empty{},         std::int16_t{3}, u"abcx"},
        {"after key Ka",           Empty{},         u"Ka",           u"axbc"},
    };
    for (const auto& c : cases) {
        auto collection = abc();
        collection->Add(u"x", u"KX", c.before, c.after);
        EXPECT_EQ(order(*collection), c.expected) << c.what;
        // The new key is found in small letters wherever the element was placed, so the key lookup
        // follows insertion at any position.
        EXPECT_EQ(collection->Item(u"kx"), Variant(u"x")) << c.what;
    }
}

// Position 2 is "b", leaving "ac"; the key "kc" then removes "c" although it was added as "KC".
TEST(CollectionPlacement, RemoveTakesAPositionOrAKey) {
    auto c = abc();
    c->Remove(std::int32_t{2});
    EXPECT_EQ(order(*c), u"ac");
    c->Remove(u"kc");
    EXPECT_EQ(order(*c), u"a");
    // The removed key is free again.
    c->Add(u"b2", u"KB");
    EXPECT_EQ(c->Item(u"KB"), Variant(u"b2"));
}

// Every refused call raises the language's error and leaves the collection as it was.
TEST(CollectionErrors, CarryTheLanguagesNumbersAndChangeNothing) {
    using Call = std::function<void(Collection&)>;
    // clang-format off
    const struct {
        // Each case holds a label, a call made on a fresh collection, and the run-time error that
        // call must raise.
        const char* what;
        Call call;
        RunTimeError expected;
    } cases[] = {
        {"Item past the end",        [](Collection& c) { c.Item(std::int32_t{4}); }, RunTimeError::SubscriptOutOfRange},
        {"Item 0",                   [](Collection& c) { c.Item(std::int32_t{0}); }, RunTimeError::SubscriptOutOfRange},
        {"Item of a fraction",       [](Collection& c) { c.Item(1.5); },             RunTimeError::SubscriptOutOfRange},
        {"Item of Empty",            [](Collection& c) { c.Item(Empty{}); },         RunTimeError::SubscriptOutOfRange},
        {"Item of an unknown key",   [](Collection& c) { c.Item(u"KD"); },           RunTimeError::InvalidProcedureCall},
        {"Item of Null",             [](Collection& c) { c.Item(host::Null{}); },    RunTimeError::TypeMismatch},
        {"Add under a key in use",   [](Collection& c) { c.Add(1.0, u"kb"); },       RunTimeError::KeyAlreadyAssociated},
        {"Add under a number key",   [](Collection& c) { c.Add(1.0, std::int32_t{5}); }, RunTimeError::TypeMismatch},
        {"Add before and after",
         [](Collection& c) { c.Add(1.0, Empty{}, std::int32_t{1}, std::int32_t{1}); }, RunTimeError::InvalidProcedureCall},
        {"Add before position 4",
         [](Collection& c) { c.Add(1.0, Empty{}, std::int32_t{4}, Empty{}); },         RunTimeError::SubscriptOutOfRange},
        {"Add after an unknown key",
         [](Collection& c) { c.Add(1.0, Empty{}, Empty{}, u"KD"); },                   RunTimeError::InvalidProcedureCall},
        {"Remove past the end",      [](Collection& c) { c.Remove(std::int32_t{9}); }, RunTimeError::SubscriptOutOfRange},
        {"Remove an unknown key",    [](Collection& c) { c.Remove(u"KD"); },           RunTimeError::InvalidProcedureCall},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A new collection per case, so a change left by one refused call cannot show up in the
        // next case.
        auto collection = abc();
        try {
            c.call(*collection);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const host::Error& e) {
            // The expected error is mapped to a host code through host::runTimeError, and the
            // message must not be empty.
            EXPECT_EQ(e.code(), host::runTimeError(c.expected)) << c.what;
            EXPECT_FALSE(e.message().empty()) << c.what;
        }
        // The order is still "abc" after every refused call, including "Add before position 4",
        // which must not fall back to appending.
        EXPECT_EQ(order(*collection), u"abc") << c.what;
    }
    // In an empty collection, position 1 is already past the end.
    Collection empty;
    EXPECT_THROW(empty.Item(std::int32_t{1}), host::Error);
}

// Pairs that differ only in letter case outside ASCII: Latin-1, Latin Extended-A, Greek and
// Cyrillic letters, and Ÿ/ÿ, whose capital lies outside Latin-1 while its small letter lies
// inside.
TEST(CollectionKeys, IgnoreLetterCaseBeyondAscii) {
    const std::pair<std::u16string, std::u16string> same[] = {
        {u"ÄRGER",       u"ärger"      },
        {u"ŁÓDŹ",      u"łódź"     },
        {u"ΔΕΛΤΑ",   u"δελτα"  },
        {u"ПРИВЕТ", u"привет"},
        {u"ЁЖ",         u"ёж"        },
        {u"Ÿ",           u"ÿ"          },
    };
    for (const auto& [key, other] : same) {
        // Each pair must match both through sameKey and through an Item lookup made with the other
        // spelling.
        EXPECT_TRUE(dd::sameKey(key, other)) << host::toUtf8(key);
        Collection c;
        c.Add(std::int32_t{1}, key);
        EXPECT_EQ(c.Item(other), Variant(std::int32_t{1})) << host::toUtf8(key);
    }
    // clang-format off
    const std::pair<std::u16string, std::u16string> different[] = {
        {u"a", u"b"},
        {u"a", u"aa"},
        {u"×", u"÷"}, // signs between the capitals and small letters of Latin-1
        {u"Ł", u"ł "},
        {u"@", u"`"},
    };
    // clang-format on
    for (const auto& [key, other] : different) {
        // × and ÷, like @ and `, differ by the same offset as ASCII capital and small letters, but
        // they are not letters and must not fold; "ł " differs from "Ł" only by its trailing
        // blank.
        EXPECT_FALSE(dd::sameKey(key, other)) << host::toUtf8(key);
    }
}

// An element added with an Empty key has no key and is not found under ""; the empty string is a
// real key, accepted once and refused a second time, so the count stays 2.
TEST(CollectionKeys, AnEmptyKeyIsAKeyAndUnkeyedElementsHaveNone) {
    Collection c;
    c.Add(std::int32_t{1}, Empty{});
    EXPECT_THROW(c.Item(u""), host::Error);
    c.Add(std::int32_t{2}, u"");
    EXPECT_EQ(c.Item(u""), Variant(std::int32_t{2}));
    EXPECT_THROW(c.Add(std::int32_t{3}, u""), host::Error);
    EXPECT_EQ(c.get_Count(), 2);
}

} // namespace
