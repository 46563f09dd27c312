// The Kernel finds a variable only once it is registered. Until the device's variable table
// is complete, tests register plain stand-ins for the variables that arrays and collections
// designate; a variable the component already registers is left as it is.
#pragma once

#include <string>

#include "dd/common/registration.h"
#include "substitute/host.h"

namespace tests {

inline void registerVariable(substitute::Host& host, const std::u16string& name) {
    if (host.find(name, host::kVariableKind)) {
        return;
    }
    substitute::Recorder::Suspend quiet(host.recorder());
    const dd::InitCall call{host.library(), host.componentModel(), host.commandList(),
                            host.relationList()};
    dd::registerItem<host::Variable>(call, name, host::kVariableKind);
}

inline std::u16string nameOf(const host::Ref<host::ItemRef>& ref) {
    const auto* r = dynamic_cast<substitute::ItemRef*>(ref.get());
    return r != nullptr ? r->name : std::u16string(u"<Nothing>");
}

inline std::int32_t kindOf(const host::Ref<host::ItemRef>& ref) {
    const auto* r = dynamic_cast<substitute::ItemRef*>(ref.get());
    return r != nullptr ? r->kind : -1;
}

template <class T>
host::Ref<T> computedAs(substitute::Host& host, host::ItemKind kind, std::u16string_view name) {
    return host::Ref<T>::share(dynamic_cast<T*>(host.computed(kind, name).get()));
}

// Registers every variable that an element or a member of the device's arrays and
// collections designates.
inline void registerDesignatedVariables(substitute::Host& host) {
    for (const auto& name : host.names(host::kItemArrayKind)) {
        auto array = computedAs<substitute::ItemArray>(host, host::kItemArrayKind, name);
        for (const auto& e : dynamic_cast<substitute::ArrayElementList&>(*array->elements).items) {
            const auto& element = dynamic_cast<substitute::ArrayElement&>(*e);
            if (kindOf(element.ref) == host::kVariableKind) {
                registerVariable(host, nameOf(element.ref));
            }
        }
    }
    for (const auto& name : host.names(host::kCollectionKind)) {
        auto collection = computedAs<substitute::ItemCollection>(host, host::kCollectionKind, name);
        for (const auto& m :
             dynamic_cast<substitute::CollectionMemberList&>(*collection->members).items) {
            registerVariable(host, nameOf(dynamic_cast<substitute::CollectionMember&>(*m).ref));
        }
    }
}

} // namespace tests
