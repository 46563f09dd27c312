// Host objects on the other side of COM as the core sees them: which interfaces an adapter is
// given for, and a call through an adapter reaching the host object by name.
#include <gtest/gtest.h>

#include "com_session.h"
#include "component/com/foreign.h"

namespace comtest {
namespace {

TEST(ComAdapters, HostDeclaredInterfacesMustBeOfferedOthersAreReachedByName) {
    substitute::Host host;
    substitute::Recorder::Suspend quiet(host.recorder());
    auto itemRef = host.library().Create({}, "ItemRef");
    auto dispatch = toCom(itemRef); // offers ItemRef only

    // The host declares Variable's identifier: an object that does not offer it is no Variable.
    EXPECT_EQ(com::adapterFor(host::Variable::kIid, dispatch.get()), nullptr);
    // Menu's identifier is the component's own: the object is taken on trust.
    auto menu = host::Ref<host::Object>::adopt(com::adapterFor(host::Menu::kIid, dispatch.get()));
    EXPECT_NE(dynamic_cast<host::Menu*>(menu.get()), nullptr);

    auto ref = host::Ref<host::Object>::adopt(com::adapterFor(host::ItemRef::kIid, dispatch.get()));
    auto* adapted = dynamic_cast<host::ItemRef*>(ref.get());
    ASSERT_NE(adapted, nullptr);
    adapted->Define(u"pressure_unit_edit", host::kVariableKind);
    EXPECT_EQ(adapted->get_Name(), u"pressure_unit_edit");
    EXPECT_EQ(adapted->get_Kind(), host::kVariableKind);
    EXPECT_EQ(dynamic_cast<substitute::ItemRef&>(*itemRef).name, u"pressure_unit_edit");

    // A member the object does not have fails the call with the host's code.
    try {
        dynamic_cast<host::Menu&>(*menu).put_Label(u"x");
        ADD_FAILURE() << "a missing member must fail";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.code(), static_cast<std::int32_t>(DISP_E_UNKNOWNNAME));
    }
}

} // namespace
} // namespace comtest
