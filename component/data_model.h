// The data-model entry points: the 23 members of IDDDataModel, each a thin forwarder to the
// registration or dispatcher of its item kind (rows in data_model_members.def).
#pragma once

#include <string>

#include "dd/common/call.h"
#include "host/host.h"

namespace component {

using host::ComponentModel;
using host::ItemList;
using host::Kernel;
using host::Object;
using host::Ref;

class DataModel {
  public:
    explicit DataModel(host::Library& library, dd::Settings settings = {});

    // The members, declared from their table: each forwards to the entry point of its row.
#define DATA_MODEL_COMPILER(member) Ref<host::Collection> member();
#define DATA_MODEL_INIT(member, entry)                                                             \
    void member(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,                \
                const Ref<ItemList>& relationList);
// The attribute members return Obj, which keeps its identity.
#define DATA_MODEL_ATTRIBUTES(member, kind, entry)                                                 \
    Ref<Object> member(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,                \
                       const std::u16string& name, Ref<Object>& obj);
#define DATA_MODEL_EXECUTE(member, kind, entry)                                                    \
    void member(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,                       \
                const std::u16string& name, Ref<Object>& obj, dd::VariantBool& inAbort);
#define DATA_MODEL_VALIDITY(member, kind, entry, interface)                                        \
    bool member(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,                       \
                const std::u16string& name, Ref<Object>& obj);
#include "component/data_model_members.def"

  private:
    [[nodiscard]] dd::InitCall init(const Ref<ComponentModel>& model,
                                    const Ref<ItemList>& commandList,
                                    const Ref<ItemList>& relationList) const;
    [[nodiscard]] dd::ComputeCall compute(const Ref<Kernel>& kernel,
                                          const Ref<ComponentModel>& model) const;

    host::Library& library_;
    dd::Settings settings_;
};

} // namespace component
