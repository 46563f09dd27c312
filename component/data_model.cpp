/*
 * Answers the host's data model calls by handing them to the dd entry points. The member
 * definitions come from data_model_members.def, expanded through the macros below: each member
 * packs the library, the call's arguments and, for compute calls, the settings into a dd::InitCall
 * or dd::ComputeCall. The settings are checked once, when the model is made, and every compute
 * call carries the checked copy.
 */
#include "component/data_model.h"

#include <utility>

#include "dd/arrays/arrays.h"
#include "dd/commands/commands.h"
#include "dd/common/collection.h"
#include "dd/menus/menus.h"
#include "dd/methods/methods.h"
#include "dd/relations/relations.h"
#include "dd/variables/variables.h"

namespace component {

namespace {

// A code the device would not take as an unlock code is never written: the factory code
// replaces it and the notice says so.
dd::Settings checked(dd::Settings settings) {
    // A valid code passes unchanged, together with any notice its reader already attached.
    if (dd::isUnlockCode(settings.unlockCode)) {
        return settings;
    }
    // The refused value goes to withUnlockCode under the origin "The unlock code setting".
    return dd::withUnlockCode(settings.unlockCode, u"The unlock code setting");
}

// The device has no edit displays and no write-as-one relations: their members leave the
// host's objects as they are.
void noEditDisplays(const dd::InitCall& /*call*/) {}
// The name and the object are ignored.
void noEditDisplay(const dd::ComputeCall& /*call*/, std::u16string_view /*name*/,
                   const Ref<Object>& /*obj*/) {}
void noWriteAsOne(const dd::ComputeCall& /*call*/, std::u16string_view /*name*/,
                  const Ref<Object>& /*obj*/) {}

} // namespace

// Settings are checked here, before they are stored, so compute never hands an unchecked code to
// an entry point.
DataModel::DataModel(host::Library& library, dd::Settings settings)
    : library_(library), settings_(checked(std::move(settings))) {}

// Init calls get the library and the lists but no settings; only compute calls carry settings_.
dd::InitCall DataModel::init(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                             const Ref<ItemList>& relationList) const {
    return dd::InitCall{library_, model, commandList, relationList};
}

dd::ComputeCall DataModel::compute(const Ref<Kernel>& kernel,
                                   const Ref<ComponentModel>& model) const {
    return dd::ComputeCall{library_, settings_, kernel, model};
}

// Every call of a compiler member returns a new dd::Collection.
#define DATA_MODEL_COMPILER(member)                                                                \
    Ref<host::Collection> DataModel::member() {                                                    \
        return host::make<dd::Collection>();                                                       \
    }
// Init members return nothing: the entry point works on the model and the two lists.
#define DATA_MODEL_INIT(member, entry)                                                             \
    void DataModel::member(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,     \
                           const Ref<ItemList>& relationList) {                                    \
        entry(init(model, commandList, relationList));                                             \
    }
// The kind argument is not used in the expansion. The object is passed by reference, so what the
// entry point leaves in it is the member's answer.
#define DATA_MODEL_ATTRIBUTES(member, kind, entry)                                                 \
    Ref<Object> DataModel::member(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,     \
                                  const std::u16string& name, Ref<Object>& obj) {                  \
        entry(compute(kernel, model), name, obj);                                                  \
        return obj;                                                                                \
    }
// inAbort is passed through by reference, so the entry point's setting of it reaches the host.
#define DATA_MODEL_EXECUTE(member, kind, entry)                                                    \
    void DataModel::member(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,            \
                           const std::u16string& name, Ref<Object>& obj,                           \
                           dd::VariantBool& inAbort) {                                             \
        entry(compute(kernel, model), name, obj, inAbort);                                         \
    }
// A validity member answers with the Validity the entry point left on Obj.
#define DATA_MODEL_VALIDITY(member, kind, entry, interface)                                        \
    bool DataModel::member(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,            \
                           const std::u16string& name, Ref<Object>& obj) {                         \
        entry(compute(kernel, model), name, obj);                                                  \
        return host::require<interface>(obj, "Obj")->get_Validity();                               \
    }
#include "component/data_model_members.def"

} // namespace component
