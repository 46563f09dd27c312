#include "tree.h"

#include <set>
#include <sstream>

#include "print.h"
#include "session.h"
#include "substitute/live_link.h"

namespace tool {

namespace sub = substitute;

std::string labelOf(sub::Host& host, std::int32_t kind, const std::u16string& name,
                    const std::string& language) {
    const auto obj = host.computed(static_cast<host::ItemKind>(kind), name);
    std::optional<std::u16string> label;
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

namespace {

// With a device attached: the variable's value as the device reports it now.
std::string liveValue(sub::Host& host, const std::u16string& name) {
    auto* link = host.link();
    if (link == nullptr || link->readRoute(name).command < 0) {
        return {};
    }
    try {
        const auto x = link->read(name);
        if (x.responseCode != 0) {
            return " = (response " + std::to_string(x.responseCode) + ")";
        }
    } catch (const std::runtime_error& e) {
        return std::string(" = (not read: ") + e.what() + ")";
    }
    const host::Variant value = host.value(name);
    const host::Variant& v = value.deref();
    if (v.holds<std::u16string>()) {
        return " = \"" + utf8(v.as<std::u16string>()) + "\"";
    }
    std::ostringstream text;
    text << " = " << v.number();
    return text.str();
}

void walk(std::ostream& out, sub::Host& host, const std::u16string& menu,
          const std::string& language, int depth, std::set<std::u16string>& path) {
    auto* m = dynamic_cast<sub::Menu*>(host.compute(host::kMenuKind, menu).get());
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
        out << indent << labelOf(host, ref->kind, ref->name, language) << "  ["
            << kindName(ref->kind) << " " << utf8(ref->name) << "]";
        if (entry->qualifiers[host::kReadOnlyQualifier]) {
            out << " (read-only)";
        }
        if (!host.item(static_cast<host::ItemKind>(ref->kind), ref->name)) {
            out << " (not registered)";
        } else if (ref->kind == host::kVariableKind) {
            out << liveValue(host, ref->name);
        }
        out << "\n";
        if (ref->kind == host::kMenuKind && !path.contains(ref->name)) {
            path.insert(ref->name);
            walk(out, host, ref->name, language, depth + 1, path);
            path.erase(ref->name);
        }
    }
}

} // namespace

void printTree(std::ostream& out, sub::Host& host, const std::u16string& menu,
               const std::string& language) {
    if (!host.item(host::kMenuKind, menu)) {
        throw UsageError("no menu named \"" + utf8(menu) + "\"");
    }
    out << labelOf(host, host::kMenuKind, menu, language) << "  [menu " << utf8(menu) << "]\n";
    std::set<std::u16string> path{menu};
    walk(out, host, menu, language, 1, path);
    for (const auto& e : host.errors()) {
        out << "diagnostic: " << utf8(e) << "\n";
    }
}

} // namespace tool
