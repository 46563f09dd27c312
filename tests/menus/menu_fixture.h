// A substitute host for menu tests. Menu conditions and run-time references reach variables,
// item arrays and collections through the Kernel, which only finds registered items; the
// fixture registers the few that menus reach, with the definitions the device gives them,
// wherever the component does not register them itself.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "dd/common/registration.h"
#include "substitute/host.h"

namespace menus_test {

using substitute::Host;

struct Target {
    std::u16string_view key; // element index as text, or member name
    std::u16string_view name;
    host::ItemKind kind;
};

// The arguments of one registration. The host's lists are held here as the host's own list
// type, because the call refers to them rather than owning them.
struct InitArguments {
    explicit InitArguments(Host& host)
        : library(host.library()), model(host.componentModel()), commands(host.commandList()),
          relations(host.relationList()) {}
    [[nodiscard]] dd::InitCall call() const { return {library, model, commands, relations}; }
    host::Library& library;
    host::Ref<host::ComponentModel> model;
    host::Ref<host::ItemList> commands;
    host::Ref<host::ItemList> relations;
};

template <class Item>
bool ensureRegistered(Host& host, std::u16string_view name, host::ItemKind kind) {
    if (host.find(name, kind)) {
        return false;
    }
    const InitArguments arguments(host);
    dd::registerItem<Item>(arguments.call(), name, kind);
    return true;
}

inline void ensureArray(Host& host, std::u16string_view name,
                        std::initializer_list<Target> elements) {
    if (!ensureRegistered<host::ItemArray>(host, name, host::kItemArrayKind)) {
        return;
    }
    host::Library& library = host.library();
    const auto array = host::require<host::ItemArray>(host.item(host::kItemArrayKind, name), "a");
    array->putref_Elements(library.create<host::ArrayElementList>());
    for (const Target& t : elements) {
        const auto element = library.create<host::ArrayElement>();
        element->put_Index(static_cast<std::int16_t>(std::stoi(host::toUtf8(t.key))));
        element->putref_Ref(dd::newRef(library, t.name, t.kind));
        array->get_Elements()->Add(element, 0, 0);
    }
}

inline void ensureCollection(Host& host, std::u16string_view name,
                             std::initializer_list<Target> members) {
    if (!ensureRegistered<host::ItemCollection>(host, name, host::kCollectionKind)) {
        return;
    }
    host::Library& library = host.library();
    const auto collection =
        host::require<host::ItemCollection>(host.item(host::kCollectionKind, name), "c");
    collection->putref_Members(library.create<host::CollectionMemberList>());
    for (const Target& t : members) {
        const auto member = library.create<host::CollectionMember>();
        member->put_MemberName(std::u16string(t.key));
        member->putref_Ref(dd::newRef(library, t.name, t.kind));
        collection->get_Members()->Add(member);
    }
}

// A loaded host with what menus reach, simulation off and a firmware before 6571.
class MenuHost {
  public:
    MenuHost() {
        host.load();
        for (const std::u16string_view name :
             {u"switch_sim", u"instr_and_softw_no", u"instr_and_softw_no_ENUM", u"tag",
              u"percent_range", u"polling_address", u"measured_parameter"}) {
            ensureRegistered<host::Variable>(host, name, host::kVariableKind);
        }
        ensureCollection(host, u"var_collection_level_1",
                         {
                             {u"DIGITAL_VALUE", u"measured_parameter", host::kVariableKind},
                             {u"PERCENT_RANGE", u"percent_range",      host::kVariableKind}
        });
        ensureCollection(host, u"DTMData",
                         {
                             {u"TAG",       u"tag",             host::kVariableKind},
                             {u"ADDRESSNr", u"polling_address", host::kVariableKind}
        });
        ensureArray(host, u"hart_var",
                    {
                        {u"0", u"tag", host::kVariableKind}
        });
        ensureArray(host, u"dynamic_variables",
                    {
                        {u"1", u"var_collection_level_1", host::kCollectionKind}
        });
        setFirmware(6570, 0);
        host.setValue(u"switch_sim", std::int32_t{0});
    }

    void setFirmware(host::Variant number, host::Variant enumerated) {
        host.setValue(u"instr_and_softw_no", std::move(number));
        host.setValue(u"instr_and_softw_no_ENUM", std::move(enumerated));
    }

    // Runs ComputeMenuAttrs on the registered menu object and returns that object.
    substitute::Menu& compute(const std::u16string& name) {
        host::Ref<host::Object> obj = host.item(host::kMenuKind, name);
        host.model().ComputeMenuAttrs(host.kernel(), host.componentModel(), name, obj);
        return dynamic_cast<substitute::Menu&>(*obj);
    }

    // The entries of a filled menu in the notation of the menu tree: a name alone for a
    // variable, "(menu)" or "(method)" after other kinds, "read-only" for qualifier 1, and
    // "<no target>" for an entry whose reference did not resolve.
    static std::vector<std::string> entries(const substitute::Menu& menu) {
        std::vector<std::string> out;
        const auto* list = dynamic_cast<const substitute::MenuItemList*>(menu.items.get());
        if (list == nullptr) {
            return out;
        }
        for (const auto& i : list->items) {
            const auto& item = dynamic_cast<const substitute::MenuItem&>(*i);
            const auto* ref = dynamic_cast<const substitute::ItemRef*>(item.ref.get());
            std::string text = ref == nullptr ? "<no target>" : host::toUtf8(ref->name);
            if (ref != nullptr && ref->kind == host::kMenuKind) {
                text += " (menu)";
            } else if (ref != nullptr && ref->kind == host::kMethodKind) {
                text += " (method)";
            } else if (ref != nullptr && ref->kind != host::kVariableKind) {
                text += " (kind " + std::to_string(ref->kind) + ")";
            }
            for (const auto& [code, on] : item.qualifiers) {
                text += code == host::kReadOnlyQualifier && on ? " read-only" : " qualifier?";
            }
            out.push_back(text);
        }
        return out;
    }

    std::vector<std::string> entriesOf(const std::u16string& name) {
        return entries(compute(name));
    }

    Host host;
};

// Journal lines whose member is `member`.
inline int countCalls(const std::vector<std::string>& journal, std::string_view member) {
    const std::string key = "\"member\":\"" + std::string(member) + "\"";
    int n = 0;
    for (const auto& line : journal) {
        n += line.find(key) != std::string::npos ? 1 : 0;
    }
    return n;
}

} // namespace menus_test
