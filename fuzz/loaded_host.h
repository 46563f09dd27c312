// The substitute host with the component loaded and every item computed once, and the values
// it starts from, so that each fuzz input can begin from the same state.
#pragma once

#include <string>
#include <vector>

#include "substitute/host.h"

namespace fuzz {

struct LoadedHost {
    LoadedHost() {
        host.load();
        host.computeAll();
        methods = host.names(host::kMethodKind);
        variables = host.names(host::kVariableKind);
        values = host.values();
    }
    substitute::Host host;
    std::vector<std::u16string> methods;
    std::vector<std::u16string> variables;
    substitute::Host::ValueCache values;
};

} // namespace fuzz
