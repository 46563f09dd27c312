// Names and values into every data-model member through the substitute host: the parameter
// cache holds host-supplied values of any type, then one Compute member runs on a registered
// or arbitrary name. A member may fail with a host error; it must never crash or leak.
#include <fuzzer/FuzzedDataProvider.h>

#include "loaded_host.h"
#include "substitute/host.h"
#include "values.h"

namespace {

using component::DataModel;
using Attribute = host::Ref<host::Object> (DataModel::*)(const host::Ref<host::Kernel>&,
                                                         const host::Ref<host::ComponentModel>&,
                                                         const std::u16string&,
                                                         host::Ref<host::Object>&);
using Validity = bool (DataModel::*)(const host::Ref<host::Kernel>&,
                                     const host::Ref<host::ComponentModel>&, const std::u16string&,
                                     host::Ref<host::Object>&);

struct Member {
    host::ItemKind kind;
    Attribute attributes;
    Validity validity;
};

const Member kMembers[] = {
    {host::kVariableKind,        &DataModel::ComputeVarAttrs,            nullptr                          },
    {host::kVariableKind,        &DataModel::ComputeVarType,             nullptr                          },
    {host::kVariableKind,        nullptr,                                &DataModel::ComputeVarValidity   },
    {host::kCommandKind,         &DataModel::ComputeCmdAttrs,            nullptr                          },
    {host::kMenuKind,            &DataModel::ComputeMenuAttrs,           nullptr                          },
    {host::kMethodKind,          &DataModel::ComputeMethodAttrs,         nullptr                          },
    {host::kMethodKind,          nullptr,                                &DataModel::ComputeMethodValidity},
    {host::kRefreshRelationKind, &DataModel::ComputeRefreshSpecifier,    nullptr                          },
    {host::kUnitRelationKind,    &DataModel::ComputeUnitSpecifier,       nullptr                          },
    {host::kItemArrayKind,       &DataModel::ComputeArrayAttrs,          nullptr                          },
    {host::kCollectionKind,      &DataModel::ComputeCollectionAttrs,     nullptr                          },
    {host::kEditDisplayKind,     &DataModel::ComputeEditDisplayAttrs,    nullptr                          },
    {host::kRefreshRelationKind, &DataModel::ComputeWriteAsOneSpecifier, nullptr                          },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::LoadedHost loaded;
    substitute::Host& host = loaded.host;
    FuzzedDataProvider in(data, size);
    host.restoreValues(loaded.values);
    host.errors().clear();

    // Current values of any type for some variables.
    const int assignments = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < assignments; ++i) {
        const auto& name = loaded.variables.at(
            in.ConsumeIntegralInRange<std::size_t>(0, loaded.variables.size() - 1));
        host.setValue(name, fuzz::consumeVariant(in));
    }
    const Member& member =
        kMembers[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kMembers) - 1)];
    const auto names = host.names(member.kind);
    std::u16string name;
    host::Ref<host::Object> obj;
    if (!names.empty() && in.ConsumeBool()) {
        name = names.at(in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1));
        host.freshen(member.kind, name);
        obj = host.item(member.kind, name);
    } else {
        name = fuzz::consumeText(in, 40);
        obj = in.ConsumeBool() ? host.newItem(member.kind) : host::Ref<host::Object>();
    }
    if (in.ConsumeBool()) {
        host.recorder().failAt(in.ConsumeIntegralInRange<std::uint64_t>(1, 400));
    } else if (in.ConsumeBool()) {
        host.recorder().nothingAt(in.ConsumeIntegralInRange<std::uint64_t>(1, 400));
    }
    try {
        if (member.attributes != nullptr) {
            (host.model().*member.attributes)(host.kernel(), host.componentModel(), name, obj);
        } else {
            (host.model().*member.validity)(host.kernel(), host.componentModel(), name, obj);
        }
    } catch (const host::Error&) {
    }
    host.recorder().failAt(0);
    return 0;
}
