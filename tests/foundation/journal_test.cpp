/*
 * Tests the journal of substitute::Host's recorder, which writes one JSON line per call on a host
 * object. Each line holds the object's name (class, then a number given on first appearance in
 * that recording), the member, the access kind (call, get, let for put, set for putref) and the
 * args, plus a result for gets. Each variant is written as an object keyed by its type name. The
 * cases cover numbering across object lifetimes, hosts and restarted recordings, suspended
 * recording, value formats at their limits, objects from outside the library, and long journals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "substitute/host.h"

namespace {

using host::Ref;
using host::Variant;

// The line the journal writes for ItemRef#number's Define(name, value).
std::string defineLine(int number, std::u16string_view name, int value) {
    // Builds the exact expected text; the name goes through substitute::jsonString so that
    // escaping matches. For example, defineLine(3, u"n", 7) gives
    // {"obj":"ItemRef#3","member":"Define","access":"call","args":["n",{"I4":7}]}.
    return R"({"obj":"ItemRef#)" + std::to_string(number) +
           R"(","member":"Define","access":"call","args":[)" + substitute::jsonString(name) +
           R"(,{"I4":)" + std::to_string(value) + "}]}";
}

// A short scripted sequence of calls on substitute objects and the exact journal it gives:
// object numbering per class in order of first appearance, access kinds, indexed properties
// with the index first, and every variant type's form.
TEST(Journal, RecordsCallsInTheSharedFormat) {
    substitute::Host host;
    auto& lib = host.library();
    // These objects are created before recording starts, so their creation is not journaled. Their
    // numbers come from the order in which they first appear in the journal.
    auto ref = lib.create<host::ItemRef>();
    auto variable = lib.create<host::Variable>();
    auto type = lib.create<host::VariableType>();
    auto other = lib.create<host::ItemRef>();
    host.recorder().startRecording();

    ref->Define(u"tag", 0);
    variable->put_Label(u"SET TAG NUMBER|049MESSTELLE");
    // Produces two lines: a get of Classes whose result names ClassSet#1, then the let of Flag on
    // that set.
    variable->get_Classes()->put_Flag(0, false);
    variable->putref_Type(type);
    type->put_Size(std::int16_t{3});
    // The float 3.6F is written as 3.6 in the R4 form, at float precision rather than as its wider
    // double value.
    type->put_MinValue(1, Variant(3.6F));
    type->put_MaxValue(1, Variant(1.5));
    type->put_ScalingFactor(Variant(std::uint8_t{255}));
    type->put_DisplayFormat(u"say \"hi\"\r\n");
    // A default Variant is written as {"EMPTY":null}.
    type->put_MinValue(0, Variant());
    Variant local(0.25F);
    // A by-reference variant is written with the value it points to nested under BYREF.
    type->put_MaxValue(0, Variant(host::ByRef{&local}));
    type->put_MaxValue(2, Variant(host::ArrayI4{1, 0}));
    // A null object argument is written as a bare JSON null.
    type->putref_IndexedArray(nullptr);
    // other was created second but appears last, so it becomes ItemRef#2.
    other->Define(u"x", 4);

    const std::vector<std::string> expected = {
        R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["tag",{"I4":0}]})",
        R"({"obj":"Variable#1","member":"Label","access":"let","args":["SET TAG NUMBER|049MESSTELLE"]})",
        R"({"obj":"Variable#1","member":"Classes","access":"get","result":{"obj":"ClassSet#1"}})",
        R"({"obj":"ClassSet#1","member":"Flag","access":"let","args":[{"I4":0},{"BOOL":false}]})",
        R"({"obj":"Variable#1","member":"Type","access":"set","args":[{"obj":"VariableType#1"}]})",
        R"({"obj":"VariableType#1","member":"Size","access":"let","args":[{"I2":3}]})",
        R"({"obj":"VariableType#1","member":"MinValue","access":"let","args":[{"I4":1},{"R4":3.6}]})",
        R"({"obj":"VariableType#1","member":"MaxValue","access":"let","args":[{"I4":1},{"R8":1.5}]})",
        R"({"obj":"VariableType#1","member":"ScalingFactor","access":"let","args":[{"UI1":255}]})",
        R"({"obj":"VariableType#1","member":"DisplayFormat","access":"let","args":["say \"hi\"\r\n"]})",
        R"({"obj":"VariableType#1","member":"MinValue","access":"let","args":[{"I4":0},{"EMPTY":null}]})",
        R"({"obj":"VariableType#1","member":"MaxValue","access":"let","args":[{"I4":0},{"BYREF":{"R4":0.25}}]})",
        R"({"obj":"VariableType#1","member":"MaxValue","access":"let","args":[{"I4":2},{"ARRAY":[{"I4":1},{"I4":0}]}]})",
        R"({"obj":"VariableType#1","member":"IndexedArray","access":"set","args":[null]})",
        R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["x",{"I4":4}]})",
    };
    EXPECT_EQ(host.recorder().journal(), expected);
}

// Objects that die during a recording keep their numbers even when a new object takes the
// same address.
TEST(Journal, NamesObjectsByIdentityNotByAddress) {
    substitute::Host host;
    host.recorder().startRecording();
    // Each ItemRef dies right after its Define, so the next one may reuse its address. It still
    // gets a new number, 1 then 2 then 3.
    for (int i = 0; i < 3; ++i) {
        host.library().create<host::ItemRef>()->Define(u"n", i);
    }
    const auto& lines = host.recorder().journal();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_NE(lines[0].find("ItemRef#1"), std::string::npos);
    EXPECT_NE(lines[1].find("ItemRef#2"), std::string::npos);
    EXPECT_NE(lines[2].find("ItemRef#3"), std::string::npos);
}

// An object keeps its name in a journal while another host's journal names it too (an object
// of one host passed to another), and a new recording names it anew.
TEST(Journal, AnObjectKeepsItsNameWhileAnotherJournalNamesIt) {
    substitute::Host a;
    substitute::Host b;
    auto ref = a.library().create<host::ItemRef>();
    auto other = a.library().create<host::ItemRef>();
    auto list = b.library().create<host::ItemList>();
    // Each host journals only calls on its own objects, but it numbers any object it sees,
    // including ones passed in as arguments.
    a.recorder().startRecording();
    b.recorder().startRecording();
    other->Define(u"first", 0);
    // In a's journal, ref appears after other and becomes ItemRef#2. In b's journal, ref first
    // appears as the argument of Add and becomes ItemRef#1. Each number stays fixed for the rest
    // of its journal.
    ref->Define(u"x", 0);
    list->Add(ref, 0, 0);
    ref->Define(u"y", 0);
    EXPECT_EQ(
        b.recorder().journal(),
        std::vector<std::string>{
            R"({"obj":"ItemList#1","member":"Add","access":"call","args":[{"obj":"ItemRef#1"},{"I4":0},{"I4":0}]})"});
    const std::vector<std::string> expected = {
        R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["first",{"I4":0}]})",
        R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["x",{"I4":0}]})",
        R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["y",{"I4":0}]})",
    };
    EXPECT_EQ(a.recorder().journal(), expected);
    // Restarting the recording clears both the lines and the numbering, so ref becomes ItemRef#1
    // in a.
    a.recorder().startRecording();
    ref->Define(u"z", 0);
    ASSERT_EQ(a.recorder().journal().size(), 1U);
    EXPECT_NE(a.recorder().journal()[0].find("ItemRef#1"), std::string::npos);
}

TEST(Journal, ANewRecordingStartsOverAndCallsMadeForTheHostAreLeftOut) {
    substitute::Host host;
    auto ref = host.library().create<host::ItemRef>();
    host.recorder().startRecording();
    ref->Define(u"a", 0);
    {
        // While this Suspend is in scope, calls are not journaled, so the line for "b" never
        // appears.
        substitute::Recorder::Suspend quiet(host.recorder());
        ref->Define(u"b", 0);
    }
    // The second startRecording drops the line for "a", so only "c" is left.
    host.recorder().startRecording();
    ref->Define(u"c", 0);
    ASSERT_EQ(host.recorder().journal().size(), 1U);
    EXPECT_EQ(host.recorder().journal()[0],
              R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["c",{"I4":0}]})");
}

// Each value type at the edges of its form: one digit, two, the type's extremes, the numbers
// JSON has no token for.
TEST(Journal, WritesEveryValueAtTheEdgesOfItsForm) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Covers NaN and the infinities, which are written as strings because JSON has no token for
    // them. Also covers the smallest normal double written with 17 digits, and the lowest float in
    // its shortest form. Texts are written as UTF-8 without escapes, except a lone surrogate and
    // control characters.
    const struct {
        Variant value;
        std::string json;
    } cases[] = {
        {Variant(std::int32_t{9}),                               R"({"I4":9})"                       },
        {Variant(std::int32_t{10}),                              R"({"I4":10})"                      },
        {Variant(std::int32_t{-1}),                              R"({"I4":-1})"                      },
        {Variant(std::numeric_limits<std::int32_t>::min()),      R"({"I4":-2147483648})"             },
        {Variant(std::numeric_limits<std::int32_t>::max()),      R"({"I4":2147483647})"              },
        {Variant(std::int16_t{-32768}),                          R"({"I2":-32768})"                  },
        {Variant(std::int16_t{9}),                               R"({"I2":9})"                       },
        {Variant(std::uint8_t{0}),                               R"({"UI1":0})"                      },
        {Variant(std::uint8_t{10}),                              R"({"UI1":10})"                     },
        {Variant(std::uint8_t{255}),                             R"({"UI1":255})"                    },
        {Variant(std::nan("")),                                  R"({"R8":"NaN"})"                   },
        {Variant(kInf),                                          R"({"R8":"Infinity"})"              },
        {Variant(-kInf),                                         R"({"R8":"-Infinity"})"             },
        {Variant(-2.2250738585072014e-308),                      R"({"R8":-2.2250738585072014e-308})"},
        {Variant(std::numeric_limits<float>::lowest()),          R"({"R4":-3.4028235e+38})"          },
        {Variant(true),                                          R"({"BOOL":true})"                  },
        {Variant(host::Null{}),                                  R"({"NULL":null})"                  },
        {Variant(std::u16string(u"\u00e9\u20ac\U0001F600")),     "\"\u00e9\u20ac\U0001F600\""        },
        {Variant(std::u16string{u'a', char16_t(0xDC00), u'\t'}), R"("a\udc00\t")"                    },
    };
    substitute::Host host;
    auto type = host.library().create<host::VariableType>();
    host.recorder().startRecording();
    for (const auto& c : cases) {
        // The negative index -7 is written as an I4 before each value.
        type->put_MinValue(-7, c.value);
    }
    const std::vector<std::string> lines = host.recorder().journal();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(
            lines[i],
            R"({"obj":"VariableType#1","member":"MinValue","access":"let","args":[{"I4":-7},)" +
                cases[i].json + "]}")
            << i;
    }
}

// Object numbers grow a digit at 10, 100 and 1000, and each object keeps its number.
TEST(Journal, ObjectNumbersGrowDigitByDigit) {
    substitute::Host host;
    std::vector<Ref<host::ItemRef>> refs;
    // 1001 objects are kept alive, enough for numbers to reach one, two, three and four digits.
    refs.reserve(1001);
    for (int i = 0; i < 1001; ++i) {
        refs.push_back(host.library().create<host::ItemRef>());
    }
    host.recorder().startRecording();
    for (int i = 0; i < 1001; ++i) {
        refs[static_cast<std::size_t>(i)]->Define(u"n", i);
    }
    // A second call on an object already named reuses its number, 999, instead of taking a new
    // one.
    refs[998]->Define(u"again", 0);
    const std::vector<std::string> lines = host.recorder().journal();
    ASSERT_EQ(lines.size(), 1002U);
    for (int i = 0; i < 1001; ++i) {
        ASSERT_EQ(lines[static_cast<std::size_t>(i)], defineLine(i + 1, u"n", i));
    }
    EXPECT_EQ(lines[1001], defineLine(999, u"again", 0));
}

// Objects of another host are named by their class name, numbered on first sight, even when
// that name is empty.
TEST(Journal, NamesObjectsOfAnotherHostByTheirClass) {
    // Local classes outside the library: the journal names their objects with the TypeName they
    // report.
    class Elsewhere final : public host::Object {
      public:
        [[nodiscard]] std::string_view TypeName() const noexcept override { return "Elsewhere"; }
    };
    class Nameless final : public host::Object {
      public:
        [[nodiscard]] std::string_view TypeName() const noexcept override { return {}; }
    };
    substitute::Host host;
    auto type = host.library().create<host::VariableType>();
    // An empty TypeName gives the name #1, numbered separately from Elsewhere. Numbers are counted
    // per class name.
    const Ref<host::Object> nameless = host::make<Nameless>();
    const Ref<host::Object> first = host::make<Elsewhere>();
    const Ref<host::Object> second = host::make<Elsewhere>();
    host.recorder().startRecording();
    type->put_MinValue(0, Variant(nameless));
    type->put_MinValue(0, Variant(first));
    type->put_MinValue(0, Variant(second));
    // first appears again and keeps the name Elsewhere#1.
    type->put_MinValue(0, Variant(first));
    const std::string open =
        R"({"obj":"VariableType#1","member":"MinValue","access":"let","args":[{"I4":0},)";
    EXPECT_EQ(host.recorder().journal(), (std::vector<std::string>{
                                             open + R"({"obj":"#1"}]})",
                                             open + R"({"obj":"Elsewhere#1"}]})",
                                             open + R"({"obj":"Elsewhere#2"}]})",
                                             open + R"({"obj":"Elsewhere#1"}]})",
                                         }));
}

// A long journal runs over many blocks of text, with texts longer than a block among its
// lines: every line comes back whole and in order, and the journal as one text is the same.
TEST(Journal, ALongJournalComesBackWholeAndInOrder) {
    substitute::Host host;
    auto ref = host.library().create<host::ItemRef>();
    host.recorder().startRecording();
    std::vector<std::string> expected;
    expected.reserve(4000);
    for (int i = 0; i < 4000; ++i) {
        // Names carry a non-ASCII letter and a quote, so every line needs escaping, plus 0 to 49
        // extra x's.
        std::u16string name = u"a rather long item name \u00e9 \"" + std::u16string(i % 50, u'x');
        // For i = 0, 997, 1994, 2991 and 3988 the name is replaced by 70000 + i newlines. These
        // five texts are longer than a block and each newline is escaped.
        if (i % 997 == 0) {
            name.assign(std::size_t{70000} + static_cast<std::size_t>(i), u'\n');
        }
        ref->Define(name, i);
        expected.push_back(defineLine(1, name, i));
    }
    EXPECT_EQ(host.recorder().journal(), expected);
    std::string text;
    for (const std::string& line : expected) {
        text += line + "\n";
    }
    // journalText joins the lines in order, with a newline after each one, the last included.
    EXPECT_EQ(host.recorder().journalText(), text);
}

} // namespace
