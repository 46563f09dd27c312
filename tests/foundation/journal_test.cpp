#include <gtest/gtest.h>

#include "substitute/host.h"

namespace {

using host::Ref;
using host::Variant;

// A short scripted sequence of calls on substitute objects and the exact journal it gives:
// object numbering per class in order of first appearance, access kinds, indexed properties
// with the index first, and every variant type's form.
TEST(Journal, RecordsCallsInTheSharedFormat) {
    substitute::Host host;
    auto& lib = host.library();
    auto ref = lib.create<host::ItemRef>();
    auto variable = lib.create<host::Variable>();
    auto type = lib.create<host::VariableType>();
    auto other = lib.create<host::ItemRef>();
    host.recorder().startRecording();

    ref->Define(u"tag", 0);
    variable->put_Label(u"SET TAG NUMBER|049MESSTELLE");
    variable->get_Classes()->put_Flag(0, false);
    variable->putref_Type(type);
    type->put_Size(std::int16_t{3});
    type->put_MinValue(1, Variant(3.6F));
    type->put_MaxValue(1, Variant(1.5));
    type->put_ScalingFactor(Variant(std::uint8_t{255}));
    type->put_DisplayFormat(u"say \"hi\"\r\n");
    type->put_MinValue(0, Variant());
    Variant local(0.25F);
    type->put_MaxValue(0, Variant(host::ByRef{&local}));
    type->put_MaxValue(2, Variant(host::ArrayI4{1, 0}));
    type->putref_IndexedArray(nullptr);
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
    a.recorder().startRecording();
    b.recorder().startRecording();
    other->Define(u"first", 0);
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
        substitute::Recorder::Suspend quiet(host.recorder());
        ref->Define(u"b", 0);
    }
    host.recorder().startRecording();
    ref->Define(u"c", 0);
    ASSERT_EQ(host.recorder().journal().size(), 1U);
    EXPECT_EQ(host.recorder().journal()[0],
              R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["c",{"I4":0}]})");
}

} // namespace
