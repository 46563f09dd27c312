#include "dd/menus/menus.h"

#include <string>

#include "dd/common/name_index.h"
#include "dd/common/registration.h"
#include "dd/menus/menu_table.h"

namespace dd::menus {

namespace {

// The menus by name. Every name an entry uses is checked against the registered items in
// dd/registry/reference_checks.cpp.
constexpr auto kIndex = indexByName(kMenus);

// Adds one entry unless its condition is false now; a skipped entry creates nothing.
void addEntry(const ComputeCall& call, host::Menu& menu, const Entry& entry) {
    if (entry.condition != nullptr) {
        DeviceState state(call);
        if (!entry.condition(state)) {
            return;
        }
    }
    const host::Ref<host::MenuItem> item = call.library.create<host::MenuItem>();
    const host::Ref<host::ItemRef> target = resolve(call, entry.target);
    // An element that is missing leaves the entry without any Ref; every other reference
    // that does not resolve clears it.
    if (target || entry.target.reach != Reach::ArrayElement) {
        item->putref_Ref(target);
    }
    if (entry.readOnly) {
        item->put_Qualifier(host::kReadOnlyQualifier, true);
    }
    menu.get_Items()->Add(item, 0, 0);
}

void fill(const ComputeCall& call, const MenuRow& row, host::Menu& menu) {
    if (row.label) {
        menu.put_Label(*row.label);
    }
    menu.putref_Items(call.library.create<host::MenuItemList>());
    for (const Entry& entry : row.entries) {
        addEntry(call, menu, entry);
    }
}

} // namespace

void Register(const InitCall& call) {
    for (const MenuRow& row : kMenus) {
        registerItem<host::Menu>(call, row.name, host::kMenuKind);
    }
}

void Compute(const ComputeCall& call, std::u16string_view name,
             const host::Ref<host::Object>& obj) {
    const auto row = kIndex.find(name);
    if (!row) {
        return;
    }
    fill(call, kMenus[*row], *host::require<host::Menu>(obj, "Obj"));
}

} // namespace dd::menus
