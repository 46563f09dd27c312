/*
 * Prints a menu tree of the loaded component. Each entry is indented two spaces per level and
 * shows its localized label, its kind and name, and, for a registered variable, the value read
 * from an attached device. walk recurses into submenus and keeps the menus on the current path in
 * a set, so a menu that contains itself or an ancestor is listed but not entered. menuToWalk gets
 * both a menu's label and the object to walk while computing the menu only once. The host's
 * diagnostics follow the tree.
 */
#include "tree.h"

#include <set>
#include <sstream>

#include "print.h"
#include "session.h"
#include "substitute/live_link.h"

namespace tool {

namespace sub = substitute;

// Only variables, menus and methods carry a label here. For any other kind, a missing label or a
// label of spaces only, the item's own name is shown.
std::string labelOf(sub::Host& host, std::int32_t kind, std::u16string_view name,
                    const std::string& language) {
    const auto obj = host.computed(static_cast<host::ItemKind>(kind), name);
    std::optional<std::u16string_view> label;
    if (auto* v = dynamic_cast<sub::Variable*>(obj.get())) {
        label = v->label;
    } else if (auto* m = dynamic_cast<sub::Menu*>(obj.get())) {
        label = m->label;
    } else if (auto* me = dynamic_cast<sub::Method*>(obj.get())) {
        label = me->label;
    }
    std::string shown = label ? localized(utf8(*label), language) : "";
    const auto blank = shown.find_first_not_of(' ');
    return blank == std::string::npos ? utf8(name) : shown;
}

// Returns null for a name not registered as a variable. The variable is freshened before it is
// computed.
sub::Variable* computeVariable(sub::Host& host, std::u16string_view name) {
    if (!host.item(host::kVariableKind, name)) {
        return nullptr;
    }
    host.freshen(host::kVariableKind, name);
    return dynamic_cast<sub::Variable*>(host.compute(host::kVariableKind, name).get());
}

// Maps each dependent item's name to its unit item's name. When two unit relations name the same
// dependent, the later one in the relation list wins.
std::map<std::u16string, std::u16string> unitVariables(sub::Host& host) {
    std::map<std::u16string, std::u16string> unitOf;
    for (const auto& r : host.relationList()->items) {
        auto* ref = dynamic_cast<sub::ItemRef*>(r.get());
        if (ref == nullptr || ref->kind != host::kUnitRelationKind) {
            continue;
        }
        auto* rel = dynamic_cast<sub::UnitRelation*>(
            host.computed(host::kUnitRelationKind, ref->name).get());
        auto* unit = rel != nullptr ? dynamic_cast<sub::ItemRef*>(rel->unitItem.get()) : nullptr;
        auto* list =
            rel != nullptr ? dynamic_cast<sub::ItemRefList*>(rel->dependentItems.get()) : nullptr;
        if (unit == nullptr || list == nullptr) {
            continue;
        }
        for (const auto& d : list->items) {
            if (auto* dep = dynamic_cast<sub::ItemRef*>(d.get())) {
                unitOf[std::u16string(dep->name)] = unit->name;
            }
        }
    }
    return unitOf;
}

namespace {

// With a device attached: the variable's value as the device reports it now.
std::string liveValue(sub::Host& host, const std::u16string& name) {
    auto* link = host.link();
    // Without a link, or without a read command for the variable, nothing is appended to the line.
    if (link == nullptr || link->readRoute(name).command < 0) {
        return {};
    }
    try {
        const auto x = link->read(name);
        // A non-zero response code is shown in place of a value.
        if (x.responseCode != 0) {
            return " = (response " + std::to_string(x.responseCode) + ")";
        }
    } catch (const std::runtime_error& e) {
        return std::string(" = (not read: ") + e.what() + ")";
    }
    // After a successful read the value is taken from the host, dereferenced first in case it is a
    // reference.
    const host::Variant value = host.value(name);
    const host::Variant& v = value.deref();
    if (v.holds<std::u16string>()) {
        return " = \"" + utf8(v.as<std::u16string>()) + "\"";
    }
    std::ostringstream text;
    text << " = " << v.number();
    return text.str();
}

// The label of a menu that is walked next, and the menu object to walk. A menu is computed
// once for both: the label's look-up computes a menu met for the first time, and only a menu
// computed before (met elsewhere in the tree) is computed again for its entries.
struct MenuToWalk {
    std::string label;
    host::Ref<host::Object> menu;
};
MenuToWalk menuToWalk(sub::Host& host, const std::u16string& name, const std::string& language) {
    // Must be decided before labelOf runs, since labelOf's computed call computes a menu met for
    // the first time and changes isComputed.
    const bool computedByLabel =
        host.item(host::kMenuKind, name) && !host.isComputed(host::kMenuKind, name);
    std::string label = labelOf(host, host::kMenuKind, name, language);
    return {std::move(label), computedByLabel ? host.item(host::kMenuKind, name)
                                              : host.compute(host::kMenuKind, name)};
}

void walk(std::ostream& out, sub::Host& host, const host::Ref<host::Object>& menu,
          const std::string& language, int depth, std::set<std::u16string>& path) {
    auto* m = dynamic_cast<sub::Menu*>(menu.get());
    auto* items = m != nullptr ? dynamic_cast<sub::MenuItemList*>(m->items.get()) : nullptr;
    if (items == nullptr) {
        return;
    }
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (const auto& i : items->items) {
        auto* entry = dynamic_cast<sub::MenuItem*>(i.get());
        auto* ref = entry != nullptr ? dynamic_cast<sub::ItemRef*>(entry->ref.get()) : nullptr;
        if (ref == nullptr) {
            out << indent << "(unresolved entry)\n";
            continue;
        }
        const std::u16string name(ref->name);
        // A menu already on the path is listed but not entered, which ends cycles such as a menu
        // listing its parent.
        const bool walked = ref->kind == host::kMenuKind && !path.contains(name);
        MenuToWalk next;
        if (walked) {
            next = menuToWalk(host, name, language);
        } else {
            next.label = labelOf(host, ref->kind, name, language);
        }
        out << indent << next.label << "  [" << kindName(ref->kind) << " " << utf8(name) << "]";
        if (entry->qualifiers[host::kReadOnlyQualifier]) {
            out << " (read-only)";
        }
        // Entries whose target is not registered are marked, and no device read is tried for them.
        if (!host.item(static_cast<host::ItemKind>(ref->kind), name)) {
            out << " (not registered)";
        } else if (ref->kind == host::kVariableKind) {
            out << liveValue(host, name);
        }
        out << "\n";
        if (walked) {
            // Inserted before and erased after the recursion, so the set holds only ancestors and
            // a menu in two separate branches is walked in both.
            path.insert(name);
            walk(out, host, next.menu, language, depth + 1, path);
            path.erase(name);
        }
    }
}

} // namespace

void printTree(std::ostream& out, sub::Host& host, const std::u16string& menu,
               const std::string& language) {
    if (!host.item(host::kMenuKind, menu)) {
        throw UsageError("no menu named \"" + utf8(menu) + "\"");
    }
    const MenuToWalk root = menuToWalk(host, menu, language);
    out << root.label << "  [menu " << utf8(menu) << "]\n";
    // The root starts on the path, so a submenu that links back to it is not walked again.
    std::set<std::u16string> path{menu};
    walk(out, host, root.menu, language, 1, path);
    // Diagnostics gathered while computing labels and menus are printed after the tree.
    for (const auto& e : host.errors()) {
        out << "diagnostic: " << utf8(e) << "\n";
    }
}

} // namespace tool
