#include "component/data_model.h"

#include <utility>

#include "component/collection.h"
#include "dd/arrays/arrays.h"
#include "dd/commands/commands.h"
#include "dd/menus/menus.h"
#include "dd/methods/methods.h"
#include "dd/relations/relations.h"
#include "dd/variables/variables.h"

namespace component {

namespace {

// A code the device would not take as an unlock code is never written: the factory code
// replaces it and the notice says so.
dd::Settings checked(dd::Settings settings) {
    if (dd::isUnlockCode(settings.unlockCode)) {
        return settings;
    }
    return dd::withUnlockCode(settings.unlockCode, u"The unlock code setting");
}

} // namespace

DataModel::DataModel(host::Library& library, dd::Settings settings)
    : library_(library), settings_(checked(std::move(settings))) {}

dd::InitCall DataModel::init(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                             const Ref<ItemList>& relationList) const {
    return dd::InitCall{library_, model, commandList, relationList};
}

dd::ComputeCall DataModel::compute(const Ref<Kernel>& kernel,
                                   const Ref<ComponentModel>& model) const {
    return dd::ComputeCall{library_, settings_, kernel, model};
}

Ref<host::Collection> DataModel::GetCompilerAttrs() {
    return host::make<Collection>();
}

void DataModel::InitVariables(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                              const Ref<ItemList>& relationList) {
    dd::variables::Register(init(model, commandList, relationList));
}

void DataModel::InitCommands(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                             const Ref<ItemList>& relationList) {
    dd::commands::Register(init(model, commandList, relationList));
}

void DataModel::InitCollections(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                                const Ref<ItemList>& relationList) {
    dd::arrays::RegisterCollections(init(model, commandList, relationList));
}

void DataModel::InitMenus(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                          const Ref<ItemList>& relationList) {
    dd::menus::Register(init(model, commandList, relationList));
}

void DataModel::InitEditDisplays(const Ref<ComponentModel>& /*model*/,
                                 const Ref<ItemList>& /*commandList*/,
                                 const Ref<ItemList>& /*relationList*/) {
    // The device has no edit displays.
}

void DataModel::InitMethods(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                            const Ref<ItemList>& relationList) {
    dd::methods::Register(init(model, commandList, relationList));
}

void DataModel::InitRelations(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                              const Ref<ItemList>& relationList) {
    dd::relations::Register(init(model, commandList, relationList));
}

void DataModel::InitArrays(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                           const Ref<ItemList>& relationList) {
    dd::arrays::RegisterArrays(init(model, commandList, relationList));
}

Ref<Object> DataModel::ComputeArrayAttrs(const Ref<Kernel>& kernel,
                                         const Ref<ComponentModel>& model,
                                         const std::u16string& name, Ref<Object>& obj) {
    dd::arrays::ComputeArray(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeCmdAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                       const std::u16string& name, Ref<Object>& obj) {
    dd::commands::Compute(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeCollectionAttrs(const Ref<Kernel>& kernel,
                                              const Ref<ComponentModel>& model,
                                              const std::u16string& name, Ref<Object>& obj) {
    dd::arrays::ComputeCollection(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeEditDisplayAttrs(const Ref<Kernel>& /*kernel*/,
                                               const Ref<ComponentModel>& /*model*/,
                                               const std::u16string& /*name*/, Ref<Object>& obj) {
    return obj;
}

Ref<Object> DataModel::ComputeMenuAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                        const std::u16string& name, Ref<Object>& obj) {
    dd::menus::Compute(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeMethodAttrs(const Ref<Kernel>& kernel,
                                          const Ref<ComponentModel>& model,
                                          const std::u16string& name, Ref<Object>& obj) {
    dd::methods::Compute(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeRefreshSpecifier(const Ref<Kernel>& kernel,
                                               const Ref<ComponentModel>& model,
                                               const std::u16string& name, Ref<Object>& obj) {
    dd::relations::ComputeRefresh(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeUnitSpecifier(const Ref<Kernel>& kernel,
                                            const Ref<ComponentModel>& model,
                                            const std::u16string& name, Ref<Object>& obj) {
    dd::relations::ComputeUnit(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeVarAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                       const std::u16string& name, Ref<Object>& obj) {
    dd::variables::Compute(compute(kernel, model), name, obj);
    return obj;
}

Ref<Object> DataModel::ComputeWriteAsOneSpecifier(const Ref<Kernel>& /*kernel*/,
                                                  const Ref<ComponentModel>& /*model*/,
                                                  const std::u16string& /*name*/,
                                                  Ref<Object>& obj) {
    // The device has no write-as-one relations.
    return obj;
}

void DataModel::ExecuteMethodBody(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                  const std::u16string& name, Ref<Object>& obj,
                                  dd::VariantBool& inAbort) {
    dd::methods::Execute(compute(kernel, model), name, obj, inAbort);
}

bool DataModel::ComputeMethodValidity(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                      const std::u16string& name, Ref<Object>& obj) {
    dd::methods::ComputeValidity(compute(kernel, model), name, obj);
    return host::require<host::Method>(obj, "Obj")->get_Validity();
}

Ref<Object> DataModel::ComputeVarType(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                      const std::u16string& name, Ref<Object>& obj) {
    return ComputeVarAttrs(kernel, model, name, obj);
}

bool DataModel::ComputeVarValidity(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                   const std::u16string& name, Ref<Object>& obj) {
    dd::variables::ComputeValidity(compute(kernel, model), name, obj);
    return host::require<host::Variable>(obj, "Obj")->get_Validity();
}

} // namespace component
