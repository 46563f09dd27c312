// Registration of the 40 menus, the dispatch by exact name, and the host calls of the common
// menu builder for plain, read-only and conditional entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/menus/menu_fixture.h"

namespace {

using menus_test::countCalls;
using menus_test::MenuHost;

// Runs InitMenus on a host that is not loaded, so every journal line comes from registration
// itself. Each menu costs five lines, as the five-line slice below shows, so forty names give 200
// lines, written here as 4 * 40 + 40.
TEST(MenuRegistration, RegistersTheFortyMenusInOrderWithoutTouchingTheLists) {
    // Order and spelling are compared verbatim with what the host reports for the menu kind, mixed
    // case and suffixes included; the dispatch tests rely on these exact spellings.
    const std::vector<std::u16string> expected = {u"CALIBRATION",
                                                  u"TRANSMITTER_INFO",
                                                  u"LINEARIZATION",
                                                  u"ADDITIONAL_FUNCTION",
                                                  u"USER_INFORMATION",
                                                  u"matrix_parameters",
                                                  u"device_data",
                                                  u"hart_specific",
                                                  u"root_menu",
                                                  u"offline_root_menu",
                                                  u"hot_key",
                                                  u"upload_menu",
                                                  u"observe_menu",
                                                  u"diagnosis_menu",
                                                  u"simulation_menu",
                                                  u"lock_menu",
                                                  u"reset_menu",
                                                  u"MEN_SERVICE",
                                                  u"TOTALIZER",
                                                  u"menuObserveTrend",
                                                  u"UPLOAD_MENU_DTM",
                                                  u"group_select",
                                                  u"UploadMenuDTM",
                                                  u"OfflineMenuDTM",
                                                  u"group_select_OFFLINE",
                                                  u"TOTALIZER_OFFLINE",
                                                  u"CALIBRATION_OFFLINE",
                                                  u"ADDITIONAL_FUNCTION_OFFLINE",
                                                  u"TRANSMITTER_INFO_OFFLINE",
                                                  u"LINEARIZATION_OFFLINE",
                                                  u"MEN_SERVICE_OFFLINE",
                                                  u"USER_INFORMATION_OFFLINE",
                                                  u"__QMX__connection_menu",
                                                  u"menu_Diagnosis",
                                                  u"menu_Header",
                                                  u"menu_Print_Online",
                                                  u"menu_Print_Offline",
                                                  u"menu_Reset",
                                                  u"menu_Lock",
                                                  u"menu_Simulation"};

    substitute::Host host; // not loaded: InitMenus alone
    // Recording starts after the host is built, so construction leaves nothing in the journal and
    // the length check counts InitMenus alone.
    host.recorder().startRecording();
    host.model().InitMenus(host.componentModel(), host.commandList(), host.relationList());
    const auto& journal = host.recorder().journal();

    EXPECT_EQ(host.names(host::kMenuKind), expected);
    // ASSERT rather than EXPECT: the five-line slice below would read past the end of a shorter
    // journal.
    ASSERT_EQ(journal.size(), 4 * expected.size() + expected.size());
    // Define and Init each appear once per menu; a menu defined twice or skipped moves these
    // counts off 40 even when the total length happens to match.
    EXPECT_EQ(countCalls(journal, "Define"), 40);
    EXPECT_EQ(countCalls(journal, "Init"), 40);
    EXPECT_TRUE(host.commandList()->items.empty());
    EXPECT_TRUE(host.relationList()->items.empty());
    // No line may contain ItemList#, which also matches any MenuItemList, so registration neither
    // touches the two lists nor builds any menu contents.
    for (const auto& line : journal) {
        EXPECT_EQ(line.find("ItemList#"), std::string::npos) << line;
    }
    // Pins the five calls for CALIBRATION in order: the ItemRef is defined before the menu is
    // initialised with it, and the registry is fetched from the component model before the menu's
    // definition is added to it; the counts above cover the remaining names.
    const std::vector<std::string> first(journal.begin(), journal.begin() + 5);
    EXPECT_EQ(
        first,
        (std::vector<std::string>{
            R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["CALIBRATION",{"I4":2}]})",
            R"({"obj":"Menu#1","member":"Init","access":"call","args":[{"obj":"ItemRef#1"}]})",
            R"({"obj":"ComponentModel#1","member":"Registry","access":"get","result":{"obj":"ItemRegistry#1"}})",
            R"({"obj":"Menu#1","member":"Definition","access":"get","result":{"obj":"ItemDefinition#1"}})",
            R"({"obj":"ItemRegistry#1","member":"Add","access":"call","args":[{"obj":"ItemDefinition#1"}]})"}));
    // Each registered item must be a substitute::Menu, since the other tests cast to it to read
    // label and items; a null get() also fails this check.
    for (const auto& name : expected) {
        EXPECT_TRUE(dynamic_cast<substitute::Menu*>(host.item(host::kMenuKind, name).get()));
    }
}

// Names are compared exactly: other spellings, other kinds' names and the standard entry
// that no menu defines leave Obj untouched, with no host call.
TEST(MenuDispatch, UnregisteredNamesLeaveObjUntouched) {
    MenuHost fixture;
    // CALIBRATIO lacks one character and CALIBRATION_OFFLINE_ has one extra, so neither a prefix
    // match nor a trimmed or case-folded match may succeed; group_select_offline and uploadmenudtm
    // differ from registered names only in case.
    for (const char16_t* name :
         {u"calibration", u"Calibration", u"CALIBRATION ", u" CALIBRATION", u"uploadmenudtm",
          u"group_select_offline", u"MENU_PRINT_ONLINE", u"__QMX__status_display",
          u"totalizer_value", u"reset_refresh", u"", u"CALIBRATIO", u"CALIBRATION_OFFLINE_"}) {
        SCOPED_TRACE(host::toUtf8(name));
        // A new menu object per name keeps a label set for one name from showing up in the check
        // of the next.
        const auto menu = fixture.host.library().create<host::Menu>();
        host::Ref<host::Object> obj = menu;
        fixture.host.recorder().startRecording();
        const auto result = fixture.host.model().ComputeMenuAttrs(
            fixture.host.kernel(), fixture.host.componentModel(), name, obj);
        // An empty journal means dispatch returned before any host call, not merely before
        // building entries.
        EXPECT_TRUE(fixture.host.recorder().journal().empty());
        // obj is passed by reference and could be replaced, so both the returned Ref and obj must
        // still equal the menu created above.
        EXPECT_EQ(result, host::Ref<host::Object>(menu));
        EXPECT_EQ(obj, host::Ref<host::Object>(menu));
        // Checks the object itself as well as the journal: no label was stored on it.
        EXPECT_FALSE(dynamic_cast<substitute::Menu&>(*menu).label.has_value());
    }
}

// A registered name with no menu object fails the member instead of crashing.
TEST(MenuDispatch, ObjThatIsNoMenuFailsTheMember) {
    MenuHost fixture;
    // A default Ref holds no object; reset_menu is registered, so the call gets past the name
    // check and must throw host::Error rather than use the empty Ref.
    host::Ref<host::Object> nothing;
    EXPECT_THROW(fixture.host.model().ComputeMenuAttrs(
                     fixture.host.kernel(), fixture.host.componentModel(), u"reset_menu", nothing),
                 host::Error);
    // An ItemRefList is a live object of the wrong type, so the builder has to check the type, not
    // only that an object is present.
    host::Ref<host::Object> list = fixture.host.library().create<host::ItemRefList>();
    EXPECT_THROW(fixture.host.model().ComputeMenuAttrs(
                     fixture.host.kernel(), fixture.host.componentModel(), u"reset_menu", list),
                 host::Error);
}

// Every host call of four menus, in order. Each entry follows one sequence: Define on a new
// ItemRef, set it as the MenuItem's Ref, get the menu's Items, then Add with two zero arguments.
// Label, when the menu has one, is let first, and a new MenuItemList is set before any entry.
TEST(MenuBuilder, HostCallsOfLabelEntriesQualifiersAndConditions) {
    struct Case {
        const char16_t* menu;
        std::vector<std::string> journal;
    };
    // simulation_menu reads switch_sim through a second ItemRef of its own and GetVariable, and
    // the value 1 lets simulation_current follow; menu_Print_Online has no Label call at all, and
    // menu_Simulation lists simulation_current without reading switch_sim.
    const std::vector<Case> cases = {
        {u"simulation_menu",
         {R"({"obj":"Menu#1","member":"Label","access":"let","args":["Simulation"]})",
          R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["switch_sim",{"I4":0}]})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#1"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#1"},{"I4":0},{"I4":0}]})",
          R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["switch_sim",{"I4":0}]})",
          R"({"obj":"Kernel#1","member":"GetVariable","access":"call","args":[{"obj":"ItemRef#2"}],"result":{"obj":"Variable#1"}})",
          R"({"obj":"Variable#1","member":"Value","access":"get","result":{"I4":1}})",
          R"({"obj":"ItemRef#3","member":"Define","access":"call","args":["simulation_current",{"I4":0}]})",
          R"({"obj":"MenuItem#2","member":"Ref","access":"set","args":[{"obj":"ItemRef#3"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#2"},{"I4":0},{"I4":0}]})"}},
        {u"menu_Print_Online",
         {R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["group_select",{"I4":2}]})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#1"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#1"},{"I4":0},{"I4":0}]})",
          R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["device_data",{"I4":2}]})",
          R"({"obj":"MenuItem#2","member":"Ref","access":"set","args":[{"obj":"ItemRef#2"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#2"},{"I4":0},{"I4":0}]})"}},
        {u"menu_Simulation",
         {R"({"obj":"Menu#1","member":"Label","access":"let","args":["Simulation"]})",
          R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["sim_current",{"I4":4}]})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#1"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#1"},{"I4":0},{"I4":0}]})",
          R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["switch_sim",{"I4":0}]})",
          R"({"obj":"MenuItem#2","member":"Ref","access":"set","args":[{"obj":"ItemRef#2"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#2"},{"I4":0},{"I4":0}]})",
          R"({"obj":"ItemRef#3","member":"Define","access":"call","args":["simulation_current",{"I4":0}]})",
          R"({"obj":"MenuItem#3","member":"Ref","access":"set","args":[{"obj":"ItemRef#3"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#3"},{"I4":0},{"I4":0}]})"}},
        {u"lock_menu",
         {R"({"obj":"Menu#1","member":"Label","access":"let","args":["LockUnlock"]})",
          R"({"obj":"Menu#1","member":"Items","access":"set","args":[{"obj":"MenuItemList#1"}]})",
          R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["security_locking",{"I4":0}]})",
          R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#1"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#1"},{"I4":0},{"I4":0}]})",
          R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["write_protect",{"I4":0}]})",
          R"({"obj":"MenuItem#2","member":"Ref","access":"set","args":[{"obj":"ItemRef#2"}]})",
          R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})",
          R"({"obj":"MenuItemList#1","member":"Add","access":"call","args":[{"obj":"MenuItem#2"},{"I4":0},{"I4":0}]})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.menu));
        MenuHost fixture;
        // switch_sim is 1 for every case, yet only simulation_menu's journal contains a
        // GetVariable, which shows the other menus do not read it.
        fixture.host.setValue(u"switch_sim", std::int32_t{1});
        fixture.host.recorder().startRecording();
        fixture.compute(c.menu);
        EXPECT_EQ(fixture.host.recorder().journal(), c.journal);
    }
}

// A read-only entry gets its qualifier after its Ref and before it is added; entries
// without one get no qualifier call at all.
TEST(MenuBuilder, ReadOnlyQualifierComesBetweenRefAndAdd) {
    // In upload_menu the first entry is read-only: its journal runs Label let, Items set, Define,
    // Ref set, then the Qualifier let with 1 and true, and only then the Items get that precedes
    // Add.
    MenuHost fixture;
    fixture.host.recorder().startRecording();
    fixture.compute(u"upload_menu");
    const auto& journal = fixture.host.recorder().journal();
    // Guards the direct indexing below.
    ASSERT_GE(journal.size(), 7U);
    EXPECT_EQ(journal[3],
              R"({"obj":"MenuItem#1","member":"Ref","access":"set","args":[{"obj":"ItemRef#1"}]})");
    EXPECT_EQ(
        journal[4],
        R"({"obj":"MenuItem#1","member":"Qualifier","access":"let","args":[{"I4":1},{"BOOL":true}]})");
    EXPECT_EQ(
        journal[5],
        R"({"obj":"Menu#1","member":"Items","access":"get","result":{"obj":"MenuItemList#1"}})");
    // Six of the ten entries are read-only.
    EXPECT_EQ(countCalls(journal, "Qualifier"), 6);
    // The label is a run of seven spaces and is passed through as is, neither trimmed nor skipped.
    EXPECT_EQ(journal[0], R"({"obj":"Menu#1","member":"Label","access":"let","args":["       "]})");
}

} // namespace
