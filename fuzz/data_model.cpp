// Names and values into every data-model member through the substitute host: the parameter
// cache holds host-supplied values of any type, then one Compute member runs on a registered
// or arbitrary name. A member may fail with a host error; it must never crash or leak.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <utility>

#include "component/data_model_members.h"
#include "loaded_host.h"
#include "substitute/host.h"
#include "values.h"

namespace {

// The members that compute an item: the attribute and validity members of the data model.
constexpr auto kComputeMembers = [] {
    std::array<const component::Member*, component::kMembers.size()> out{};
    std::size_t n = 0;
    for (const component::Member& m : component::kMembers) {
        if (m.shape == component::MemberShape::Attributes ||
            m.shape == component::MemberShape::Validity) {
            out.at(n++) = &m;
        }
    }
    return std::pair{out, n};
}();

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
    const auto& [members, count] = kComputeMembers;
    const component::Member& member =
        *members.at(in.ConsumeIntegralInRange<std::size_t>(0, count - 1));
    const host::ItemKind kind = *member.kind;
    const auto names = host.names(kind);
    std::u16string name;
    host::Ref<host::Object> obj;
    if (!names.empty() && in.ConsumeBool()) {
        name = names.at(in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1));
        host.freshen(kind, name);
        obj = host.item(kind, name);
    } else {
        name = fuzz::consumeText(in, 40);
        obj = in.ConsumeBool() ? host.newItem(kind) : host::Ref<host::Object>();
    }
    if (in.ConsumeBool()) {
        host.recorder().failAt(in.ConsumeIntegralInRange<std::uint64_t>(1, 400));
    } else if (in.ConsumeBool()) {
        host.recorder().nothingAt(in.ConsumeIntegralInRange<std::uint64_t>(1, 400));
    }
    component::MemberArguments arguments;
    arguments.kernel = host.kernel();
    arguments.model = host.componentModel();
    arguments.name = name;
    arguments.obj = obj;
    try {
        member.call(host.model(), arguments);
    } catch (const host::Error&) {
    }
    host.recorder().failAt(0);
    return 0;
}
