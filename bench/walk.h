// The full data-model walk a host makes when it reads the whole device: every Init member,
// then every Compute member for every registered item (three for a variable, two for a
// method, one for the other kinds).
#pragma once

#include <string>
#include <vector>

#include "component/data_model.h"

namespace bench {

struct Item {
    host::ItemKind kind;
    std::u16string name;
    host::Ref<host::Object> obj;
};

// Every registered item in registration order, named as the component registers them.
const std::vector<Item>& registeredItems();

// The objects the host hands the component on each call.
struct HostObjects {
    host::Ref<host::Kernel> kernel;
    host::Ref<host::ComponentModel> model;
    host::Ref<host::ItemList> commandList;
    host::Ref<host::ItemList> relationList;
};

// The eight Init members; returns the number of member calls made.
int initAll(component::DataModel& model, const HostObjects& host);
// The Compute members for each item, into the item's `obj`; returns the calls made.
int computeAll(component::DataModel& model, const HostObjects& host, std::vector<Item>& items);

} // namespace bench
