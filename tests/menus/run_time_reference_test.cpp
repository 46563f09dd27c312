// Entries resolved through the host at the moment of the call: element 0 of hart_var in
// device_data, member PERCENT_RANGE of element 1 of dynamic_variables in hot_key (with the
// kind check), members TAG and ADDRESSNr of DTMData in __QMX__connection_menu; and what
// happens when the host answers Nothing or fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/foundation/fault_sweep.h"
#include "tests/menus/menu_fixture.h"

namespace {

using menus_test::countCalls;
using menus_test::MenuHost;

// Error texts expected in the host's error list, compared in full; both hot_key texts share one
// prefix, and the wrong-kind text ends in a space that must be kept.
const std::u16string kHartVarNothing =
    uR"(11\\07\\0202\\VR070202:1484, 15: reference evaluates to Nothing)";
const std::u16string kHotKeyNothing =
    uR"(11\\07\\0202\\VR070202:1560, 30: reference evaluates to Nothing)";
const std::u16string kHotKeyWrongKind =
    uR"(11\\07\\0202\\VR070202:1560, 30: reference must evaluate to variables, menus, edit displays, or methods )";

// Points member PERCENT_RANGE of var_collection_level_1 at an item of another kind.
void retargetPercentRange(MenuHost& fixture, std::u16string_view name, host::ItemKind kind) {
    // Works on the computed collection, the one the Kernel returns for element 1 of
    // dynamic_variables, so the hot_key entry sees the change.
    const auto collection = host::require<substitute::ItemCollection>(
        fixture.host.computed(host::kCollectionKind, u"var_collection_level_1"), "collection");
    // Every member named PERCENT_RANGE is retargeted; if none exists the collection is left as it
    // was.
    for (const auto& m :
         dynamic_cast<substitute::CollectionMemberList&>(*collection->members).items) {
        auto& member = dynamic_cast<substitute::CollectionMember&>(*m);
        if (member.memberName == u"PERCENT_RANGE") {
            // The new ref names another item with the given kind, which the hot_key entry reads
            // through Kind before setting its Ref.
            member.ref = dd::newRef(fixture.host.library(), name, kind);
        }
    }
}

// Covers each way the hot_key entry can end. GetArrayElement is always called once;
// GetCollectionMember only when an element came back, so dropping element 1 gives no member
// lookup. An array or a collection as target fails the kind check, a menu passes.
TEST(MenuRunTimeReference, PathsOfTheKindCheckedMemberReference) {
    struct Case {
        const char* what;
        std::function<void(MenuHost&)> arrange;
        std::vector<std::u16string> errors;
        std::string entry;
        int memberLookups;
        int refSets; // the entry's Ref is set once, to the target or to Nothing
    };
    const std::vector<Case> cases = {
        {"resolves",                     [](MenuHost&) {},                                {},               "percent_range", 1, 1},
        {"element missing",
         [](MenuHost& f) { f.host.dropArrayElement(u"dynamic_variables", 1); },
         {kHotKeyNothing, kHotKeyNothing},
         "<no target>",                                                                                                      0,
         1                                                                                                                       },
        {"member missing",
         [](MenuHost& f) {
             f.host.dropCollectionMember(u"var_collection_level_1", u"PERCENT_RANGE");
         },                                                                               {kHotKeyNothing},
         "<no target>",                                                                                                      1,
         1                                                                                                                       },
        {"array of the wrong kind",
         [](MenuHost& f) { retargetPercentRange(f, u"hart_var", host::kItemArrayKind); },
         {kHotKeyWrongKind},
         "<no target>",                                                                                                      1,
         1                                                                                                                       },
        {"collection of the wrong kind",
         [](MenuHost& f) { retargetPercentRange(f, u"DTMData", host::kCollectionKind); },
         {kHotKeyWrongKind},
         "<no target>",                                                                                                      1,
         1                                                                                                                       },
        {"a menu is a valid target",
         [](MenuHost& f) { retargetPercentRange(f, u"reset_menu", host::kMenuKind); },
         {},
         "reset_menu (menu)",                                                                                                1,
         1                                                                                                                       },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuHost fixture;
        // The arrange step runs before recording starts, so its own host calls stay out of the
        // counts.
        c.arrange(fixture);
        fixture.host.recorder().startRecording();
        const substitute::Menu& menu = fixture.compute(u"hot_key");
        const auto& journal = fixture.host.recorder().journal();
        // A failed reference still leaves exactly one entry, shown as <no target>; the menu never
        // drops it.
        EXPECT_EQ(MenuHost::entries(menu), std::vector<std::string>{c.entry});
        // The list must equal the expected texts in order, so the element-missing case needs the
        // same message twice, not once.
        EXPECT_EQ(fixture.host.errors(), c.errors);
        // Each message in the host's error list matches one ReportError call.
        EXPECT_EQ(countCalls(journal, "ReportError"), static_cast<int>(c.errors.size()));
        EXPECT_EQ(countCalls(journal, "GetArrayElement"), 1);
        EXPECT_EQ(countCalls(journal, "GetCollectionMember"), c.memberLookups);
        // The quoted pattern matches only sets of Ref, so the Ref gets on item definitions do not
        // count.
        EXPECT_EQ(countCalls(journal, "Ref\",\"access\":\"set"), c.refSets);
    }
}

// A missing element is reported and the entry stays, without any Ref call; the rest of the
// menu is filled as usual.
TEST(MenuRunTimeReference, MissingArrayElementLeavesTheEntryUnset) {
    MenuHost fixture;
    // Drops element 0 of hart_var, the target of device_data's first entry.
    fixture.host.dropArrayElement(u"hart_var", 0);
    fixture.host.recorder().startRecording();
    const auto entries = fixture.entries(fixture.compute(u"device_data"));
    const auto& journal = fixture.host.recorder().journal();
    // All ten entries are still added; only the first has no target, which is why nine Ref sets
    // are counted rather than ten, unlike hot_key, which sets its Ref even with nothing to point
    // at.
    ASSERT_EQ(entries.size(), 10U);
    EXPECT_EQ(entries[0], "<no target>");
    // The following entry resolves normally, so the failure stays with one entry, and a single
    // error names the hart_var reference.
    EXPECT_EQ(entries[1], "descriptor");
    EXPECT_EQ(fixture.host.errors(), std::vector<std::u16string>{kHartVarNothing});
    EXPECT_EQ(countCalls(journal, "Ref\",\"access\":\"set"), 9);
    EXPECT_EQ(countCalls(journal, "GetArrayElement"), 1);
}

// The exact host calls of an array-element reference, a kind-checked member reference and
// the two collection-member references, each looked up afresh.
TEST(MenuRunTimeReference, HostCallsFollowTheResolutionSteps) {
    // Only the first lines of each journal are pinned, enough to cover the resolution steps of the
    // first resolved entries; later lines are free.
    struct Case {
        const char16_t* menu;
        std::size_t lines;
        std::vector<std::string> journal; // the first `lines` lines
    };
    // device_data resolves the array through GetArray, its Definition and AsArray, asks for
    // element 0 with the index as I2 and sets the element's own Ref. hot_key goes on from element
    // 1 with AsCollection and GetCollectionMember and reads Kind before the Ref set. The
    // connection menu defines DTMData anew for each member, though the Kernel returns the same
    // collection both times, and ADDRESSNr gets its read-only qualifier after its Ref.
    const std::vector<Case> cases = {
        {u"device_data",
         9,  {R"({"obj":"Menu#1","member":"Label","access":"let","args":["DEVICE DATA|049GERAETE DATEN"]})",
          R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["hart_var",{"I4":8}]})",
          R"({"obj":"Kernel#1","member":"GetArray","access":"call","args":[{"obj":"ItemRef#1"}],"result":{"obj":"ItemArray#1"}})",
          R"({"obj":"ItemArray#1","member":"Definition","access":"get","result":{"obj":"ItemDefinition#1"}})",
          R"({"obj":"ItemDefinition#1","member":"AsArray","access":"get","result":{"obj":"ItemArray#1"}})",
          R"({"obj":"Kernel#1","member":"GetArrayElement","access":"call","args":[{"obj":"ItemArray#1"},{"I2":0}],"result":{"obj":"ItemDefinition#2"}})",
          R"({"obj":"ItemDefinition#2","member":"Ref","access":"get","result":{"obj":"ItemRef#2"}})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#2"}]})"}                         },
        {u"hot_key",
         14, {R"({"obj":"Menu#1","member":"Label","access":"let","args":["Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-"]})",
          R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["dynamic_variables",{"I4":8}]})",
          R"({"obj":"Kernel#1","member":"GetArray","access":"call","args":[{"obj":"ItemRef#1"}],"result":{"obj":"ItemArray#1"}})",
          R"({"obj":"ItemArray#1","member":"Definition","access":"get","result":{"obj":"ItemDefinition#1"}})",
          R"({"obj":"ItemDefinition#1","member":"AsArray","access":"get","result":{"obj":"ItemArray#1"}})",
          R"({"obj":"Kernel#1","member":"GetArrayElement","access":"call","args":[{"obj":"ItemArray#1"},{"I2":1}],"result":{"obj":"ItemDefinition#2"}})",
          R"({"obj":"ItemDefinition#2","member":"AsCollection","access":"get","result":{"obj":"ItemCollection#1"}})",
          R"({"obj":"Kernel#1","member":"GetCollectionMember","access":"call","args":[{"obj":"ItemCollection#1"},"PERCENT_RANGE"],"result":{"obj":"ItemDefinition#3"}})",
          R"({"obj":"ItemDefinition#3","member":"Ref","access":"get","result":{"obj":"ItemRef#2"}})",
          R"({"obj":"ItemRef#2","member":"Kind","access":"get","result":{"I4":0}})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#2"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#1"},{"I4":0},{"I4":0}]})"}},
        {u"__QMX__connection_menu",
         19, {R"({"obj":"Menu#1","member":"Label","access":"let","args":["Communication|de|Kommunikation"]})",
          R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["DTMData",{"I4":9}]})",
          R"({"obj":"Kernel#1","member":"GetCollection","access":"call","args":[{"obj":"ItemRef#1"}],"result":{"obj":"ItemCollection#1"}})",
          R"({"obj":"ItemCollection#1","member":"Definition","access":"get","result":{"obj":"ItemDefinition#1"}})",
          R"({"obj":"ItemDefinition#1","member":"AsCollection","access":"get","result":{"obj":"ItemCollection#1"}})",
          R"({"obj":"Kernel#1","member":"GetCollectionMember","access":"call","args":[{"obj":"ItemCollection#1"},"TAG"],"result":{"obj":"ItemDefinition#2"}})",
          R"({"obj":"ItemDefinition#2","member":"Ref","access":"get","result":{"obj":"ItemRef#2"}})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#2"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#1"},{"I4":0},{"I4":0}]})",
          R"({"obj":"ItemRef#3","member":"Define","access":"call","args":["DTMData",{"I4":9}]})",
          R"({"obj":"Kernel#1","member":"GetCollection","access":"call","args":[{"obj":"ItemRef#3"}],"result":{"obj":"ItemCollection#1"}})",
          R"({"obj":"ItemCollection#1","member":"Definition","access":"get","result":{"obj":"ItemDefinition#1"}})",
          R"({"obj":"ItemDefinition#1","member":"AsCollection","access":"get","result":{"obj":"ItemCollection#1"}})",
          R"({"obj":"Kernel#1","member":"GetCollectionMember","access":"call","args":[{"obj":"ItemCollection#1"},"ADDRESSNr"],"result":{"obj":"ItemDefinition#3"}})",
          R"({"obj":"ItemDefinition#3","member":"Ref","access":"get","result":{"obj":"ItemRef#4"}})",
          R"({"obj":"MenuItem#2","member":"Ref","access":"set","args":[{"obj":"ItemRef#4"}]})",
          R"({"obj":"MenuItem#2","member":"Qualifier","access":"let","args":[{"I4":1},{"BOOL":true}]})"}               },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.menu));
        MenuHost fixture;
        fixture.host.recorder().startRecording();
        fixture.compute(c.menu);
        const auto& journal = fixture.host.recorder().journal();
        ASSERT_GE(journal.size(), c.lines);
        // Compares as vectors so a mismatch prints both sides in full.
        EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + c.lines), c.journal);
        // The normal paths report nothing.
        EXPECT_TRUE(fixture.host.errors().empty());
    }
}

// Forwards to the host's Kernel but reports one variable as unknown.
class KernelWithoutVariable final : public host::Kernel {
  public:
    // Takes the host's kernel and the name to hide, both moved in and kept for the wrapper's
    // lifetime.
    KernelWithoutVariable(host::Ref<host::Kernel> inner, std::u16string hidden)
        : inner_(std::move(inner)), hidden_(std::move(hidden)) {}
    // Only the hidden name, compared exactly, yields a null Variable; every other lookup and every
    // other Kernel member forward unchanged to the wrapped kernel.
    host::Ref<host::Variable> GetVariable(const host::Ref<host::ItemRef>& ref) override {
        return ref->get_Name() == hidden_ ? nullptr : inner_->GetVariable(ref);
    }
    host::Ref<host::ItemArray> GetArray(const host::Ref<host::ItemRef>& ref) override {
        return inner_->GetArray(ref);
    }
    host::Ref<host::ItemCollection> GetCollection(const host::Ref<host::ItemRef>& ref) override {
        return inner_->GetCollection(ref);
    }
    host::Ref<host::ItemDefinition> GetArrayElement(const host::Ref<host::ItemArray>& view,
                                                    const host::Variant& index) override {
        return inner_->GetArrayElement(view, index);
    }
    host::Ref<host::ItemDefinition> GetCollectionMember(const host::Ref<host::ItemCollection>& view,
                                                        const host::Variant& name) override {
        return inner_->GetCollectionMember(view, name);
    }
    host::Ref<host::Method> GetMethod(const host::Ref<host::ItemRef>& ref) override {
        return inner_->GetMethod(ref);
    }

  private:
    host::Ref<host::Kernel> inner_;
    std::u16string hidden_;
};

// Where the menu relies on the host finding the component's own items, a Nothing or a value
// that is not a number fails the member with a clear error; what was added stays added.
TEST(MenuRunTimeReference, UnresolvableOwnItemsFailTheMemberCleanly) {
    // entriesAdded counts the entries already in the list when the error is thrown; they are not
    // rolled back.
    struct Case {
        const char* what;
        const char16_t* menu;
        std::function<void(MenuHost&)> arrange;
        std::u16string hiddenVariable; // reported as unknown by the Kernel
        std::int32_t code;
        std::u16string messagePart;
        std::size_t entriesAdded;
    };
    // TAG is the first entry, so none is added before it fails, and ADDRESSNr follows one entry.
    // simulation_menu adds switch_sim before reading it, group_select has four entries before its
    // firmware condition, and UploadMenuDTM fifty, matching index 50 in the tree test. Nothing
    // gives a pointer error naming the item, a non-number a type mismatch naming the value.
    const std::vector<Case> cases = {
        {"member TAG missing",           u"__QMX__connection_menu",
         [](MenuHost& f) { f.host.dropCollectionMember(u"DTMData", u"TAG"); },        u"",
         host::kPointerError,                                                                                             u"DTMData.TAG",             0 },
        {"member ADDRESSNr missing",     u"__QMX__connection_menu",
         [](MenuHost& f) { f.host.dropCollectionMember(u"DTMData", u"ADDRESSNr"); },  u"",
         host::kPointerError,                                                                                             u"DTMData.ADDRESSNr",       1 },
        {"switch_sim unknown",           u"simulation_menu",        [](MenuHost&) {}, u"switch_sim",
         host::kPointerError,                                                                                             u"switch_sim",              1 },
        {"firmware enumeration unknown", u"group_select",           [](MenuHost&) {},
         u"instr_and_softw_no_ENUM",                                                                 host::kPointerError, u"instr_and_softw_no_ENUM", 4 },
        {"switch_sim not a number",      u"simulation_menu",
         [](MenuHost& f) { f.host.setValue(u"switch_sim", std::u16string(u"on")); },  u"",
         host::kTypeMismatch,                                                                                             u"on",                      1 },
        {"firmware number Null",         u"UploadMenuDTM",
         [](MenuHost& f) { f.setFirmware(host::Null{}, std::int32_t{0}); },           u"",
         host::kTypeMismatch,                                                                                             u"Null",                    50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuHost fixture;
        c.arrange(fixture);
        // Only cases that name a hidden variable swap in the wrapping Kernel; the rest use the
        // host's own.
        host::Ref<host::Kernel> kernel = fixture.host.kernel();
        if (!c.hiddenVariable.empty()) {
            kernel = host::make<KernelWithoutVariable>(kernel, c.hiddenVariable);
        }
        const std::u16string name = c.menu;
        // The registered menu is passed so the partly filled list can be inspected after the
        // throw.
        host::Ref<host::Object> obj = fixture.host.item(host::kMenuKind, name);
        try {
            fixture.host.model().ComputeMenuAttrs(kernel, fixture.host.componentModel(), name, obj);
            // Reached only when the call returns normally; any other exception type escapes the
            // catch and fails the test on its own.
            ADD_FAILURE() << "no error";
        } catch (const host::Error& e) {
            // The code tells a missing item from a value of the wrong type, and the message must
            // contain the case's part, printed on mismatch.
            EXPECT_EQ(e.code(), c.code);
            EXPECT_NE(e.message().find(c.messagePart), std::u16string::npos)
                << host::toUtf8(e.message());
        }
        EXPECT_EQ(MenuHost::entries(dynamic_cast<substitute::Menu&>(*obj)).size(), c.entriesAdded);
        // The failure is thrown to the caller, not reported through the host's error list.
        EXPECT_TRUE(fixture.host.errors().empty());
    }
}

// Whatever host call fails, the member fails with that error and nothing else goes wrong.
TEST(MenuRunTimeReference, AFailureAtEveryHostCallFailsTheMember) {
    // These six menus together reach each resolution path: array element, kind-checked member,
    // collection members, switch condition, firmware condition and plain entries.
    for (const char16_t* name : {u"device_data", u"hot_key", u"__QMX__connection_menu",
                                 u"simulation_menu", u"group_select", u"menu_Print_Online"}) {
        SCOPED_TRACE(host::toUtf8(name));
        MenuHost fixture;
        // switch_sim is 1 so simulation_menu also takes its conditional entry, adding its host
        // calls to the sweep.
        fixture.host.setValue(u"switch_sim", std::int32_t{1});
        // The subject gives the sweep the host whose calls are made to fail and an action that
        // recomputes the menu on the same fixture.
        const auto totals = fault_sweep::sweep(
            fault_sweep::Subject{host::toUtf8(name),
                                 [&]() -> substitute::Host& { return fixture.host; },
                                 [&](substitute::Host& /*host*/) { fixture.compute(name); }},
            {fault_sweep::Mode::HostError});
        // More than three calls shows the sweep reached into the builder, and none of the failures
        // was reported through the host's error list.
        EXPECT_GT(totals.calls, 3U);
        EXPECT_TRUE(fixture.host.errors().empty());
    }
}

} // namespace
