/*
 * Builds, once per process, the list of registered items by loading a substitute host and
 * collecting its names kind by kind, then runs a model through the walk: all eight Init members
 * over the command and relation lists, followed by the Compute members for each item. Both walk
 * functions return how many component members they called.
 */
#include "bench/walk.h"

#include "substitute/host.h"

namespace bench {

const std::vector<Item>& registeredItems() {
    // The lambda runs once, on the first call; the vector is never deleted, so the returned
    // reference stays valid for the rest of the process.
    static const auto* const items = [] {
        auto* out = new std::vector<Item>;
        substitute::Host host;
        host.load();
        // The edit-display kind is not in this list, so no edit-display items are ever registered.
        for (const host::ItemKind kind :
             {host::kVariableKind, host::kCommandKind, host::kMenuKind, host::kMethodKind,
              host::kRefreshRelationKind, host::kUnitRelationKind, host::kItemArrayKind,
              host::kCollectionKind}) {
            for (auto& name : host.names(kind)) {
                // The object starts null; callers set it from their own host before calling
                // computeAll.
                out->push_back(Item{kind, std::move(name), nullptr});
            }
        }
        return out;
    }();
    return *items;
}

int initAll(component::DataModel& model, const HostObjects& host) {
    // The binding follows the member order of HostObjects: kernel, model, command list, relation
    // list.
    const auto& [k, cm, commands, relations] = host;
    model.InitVariables(cm, commands, relations);
    model.InitCommands(cm, commands, relations);
    model.InitCollections(cm, commands, relations);
    model.InitMenus(cm, commands, relations);
    model.InitEditDisplays(cm, commands, relations);
    model.InitMethods(cm, commands, relations);
    model.InitRelations(cm, commands, relations);
    model.InitArrays(cm, commands, relations);
    // A fixed count matching the eight calls above; adding or removing an Init call means changing
    // it.
    return 8;
}

int computeAll(component::DataModel& model, const HostObjects& host, std::vector<Item>& items) {
    const auto& k = host.kernel;
    const auto& cm = host.model;
    int calls = 0;
    for (Item& item : items) {
        switch (item.kind) {
        case host::kVariableKind:
            model.ComputeVarAttrs(k, cm, item.name, item.obj);
            model.ComputeVarType(k, cm, item.name, item.obj);
            model.ComputeVarValidity(k, cm, item.name, item.obj);
            calls += 3;
            break;
        case host::kCommandKind:
            model.ComputeCmdAttrs(k, cm, item.name, item.obj);
            ++calls;
            break;
        case host::kMenuKind:
            model.ComputeMenuAttrs(k, cm, item.name, item.obj);
            ++calls;
            break;
        case host::kMethodKind:
            model.ComputeMethodAttrs(k, cm, item.name, item.obj);
            model.ComputeMethodValidity(k, cm, item.name, item.obj);
            calls += 2;
            break;
        case host::kRefreshRelationKind:
            model.ComputeRefreshSpecifier(k, cm, item.name, item.obj);
            ++calls;
            break;
        case host::kUnitRelationKind:
            model.ComputeUnitSpecifier(k, cm, item.name, item.obj);
            ++calls;
            break;
        case host::kItemArrayKind:
            model.ComputeArrayAttrs(k, cm, item.name, item.obj);
            ++calls;
            break;
        case host::kCollectionKind:
            model.ComputeCollectionAttrs(k, cm, item.name, item.obj);
            ++calls;
            break;
        // Unreachable for items from registeredItems, which has none of this kind; it adds no
        // calls.
        case host::kEditDisplayKind:
            break;
        }
    }
    return calls;
}

} // namespace bench
