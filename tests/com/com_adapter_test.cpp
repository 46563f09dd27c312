// Host objects on the other side of COM as the core sees them: which interfaces an adapter is
// given for, and a call through an adapter reaching the host object by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "com_session.h"
#include "component/com/foreign.h"
#include "host/contract_table.h"
#include "host_shapes.h"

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

// An IDispatch that offers every interface it is asked for and has no members.
class OffersAll final : public IDispatch {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*iid*/, void** out) override {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/,
                                          ITypeInfo** /*info*/) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT /*count*/,
                                            LCID /*lcid*/, DISPID* /*ids*/) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID /*id*/, REFIID /*iid*/, LCID /*lcid*/, WORD /*flags*/,
                                     DISPPARAMS* /*params*/, VARIANT* /*result*/,
                                     EXCEPINFO* /*error*/, UINT* /*bad*/) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    [[nodiscard]] ULONG refs() const { return refs_; }

  private:
    ULONG refs_ = 1;
};

std::u16string wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

WORD dispatchAccess(host::contract::Access access) {
    using host::contract::Access;
    switch (access) {
    case Access::Get:
        return DISPATCH_PROPERTYGET;
    case Access::Let:
        return DISPATCH_PROPERTYPUT;
    case Access::Set:
        return DISPATCH_PROPERTYPUTREF;
    case Access::Call:
    case Access::Each:
        break;
    }
    return DISPATCH_METHOD;
}

TEST(ComAdapters, EveryInterfaceOfTheContractHasAnAdapterOfItsName) {
    OffersAll all;
    substitute::Host host;
    substitute::Recorder::Suspend quiet(host.recorder());
    auto itemRef = toCom(host.library().Create({}, "ItemRef"));
    for (const auto& row : host::contract::kInterfaces) {
        SCOPED_TRACE(std::string(row.name));
        auto adapter = host::Ref<host::Object>::adopt(com::adapterFor(row.iid, &all));
        ASSERT_NE(adapter.get(), nullptr);
        EXPECT_EQ(adapter->TypeName(), row.name);
        // Over an object that offers only ItemRef, a declared interface is refused.
        auto overItemRef = host::Ref<host::Object>::adopt(com::adapterFor(row.iid, itemRef.get()));
        EXPECT_EQ(overItemRef.get() != nullptr, !row.declaredByHost || row.name == "ItemRef");
    }
    EXPECT_EQ(all.refs(), 1U);
}

TEST(ComAdapters, EveryMemberRowIsAMemberOfItsInterfacesShape) {
    const auto shapes = hostShapes();
    ASSERT_EQ(shapes.size(), std::size(host::contract::kInterfaces));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto& row = host::contract::kInterfaces[i];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(shapes[i].iid, row.iid);
        std::size_t members = 0;
        bool each = false;
        for (const auto& m : host::contract::kMembers) {
            if (m.owner != row.name) {
                continue;
            }
            if (m.access == host::contract::Access::Each) {
                each = true;
                continue;
            }
            ++members;
            const std::u16string name = wide(m.name);
            const auto found = std::find_if(
                shapes[i].members.begin(), shapes[i].members.end(), [&](const com::Member& s) {
                    return s.name == name && s.access == dispatchAccess(m.access);
                });
            EXPECT_NE(found, shapes[i].members.end()) << std::string(m.name);
        }
        EXPECT_EQ(shapes[i].members.size(), members);
        EXPECT_EQ(shapes[i].enumerate != nullptr, each);
    }
}

} // namespace
} // namespace comtest
