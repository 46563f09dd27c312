// The data-model entry points: the 23 members of IDDDataModel, each a thin forwarder to the
// registration or dispatcher of its item kind.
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

    Ref<host::Collection> GetCompilerAttrs();
    void InitVariables(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                       const Ref<ItemList>& relationList);
    void InitCommands(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                      const Ref<ItemList>& relationList);
    void InitCollections(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                         const Ref<ItemList>& relationList);
    void InitMenus(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                   const Ref<ItemList>& relationList);
    void InitEditDisplays(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                          const Ref<ItemList>& relationList);
    void InitMethods(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                     const Ref<ItemList>& relationList);
    void InitRelations(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                       const Ref<ItemList>& relationList);
    void InitArrays(const Ref<ComponentModel>& model, const Ref<ItemList>& commandList,
                    const Ref<ItemList>& relationList);

    // The attribute members return Obj, which keeps its identity.
    Ref<Object> ComputeArrayAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                  const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeCmdAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeCollectionAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                       const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeEditDisplayAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                        const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeMenuAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                 const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeMethodAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                   const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeRefreshSpecifier(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                        const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeUnitSpecifier(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                     const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeVarAttrs(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                                const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeWriteAsOneSpecifier(const Ref<Kernel>& kernel,
                                           const Ref<ComponentModel>& model,
                                           const std::u16string& name, Ref<Object>& obj);
    void ExecuteMethodBody(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                           const std::u16string& name, Ref<Object>& obj, dd::VariantBool& inAbort);
    bool ComputeMethodValidity(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                               const std::u16string& name, Ref<Object>& obj);
    Ref<Object> ComputeVarType(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                               const std::u16string& name, Ref<Object>& obj);
    bool ComputeVarValidity(const Ref<Kernel>& kernel, const Ref<ComponentModel>& model,
                            const std::u16string& name, Ref<Object>& obj);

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
