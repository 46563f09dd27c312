// A loaded substitute host in which commands can be built and read back. Every variable the
// Kernel must find (index variables and the targets of arrays and collections) is one the
// component registers, which the build checks.
#pragma once

#include <string>
#include <vector>

#include "substitute/host.h"
#include "tests/arrays/item_refs.h"

namespace tests {

class CommandHost {
  public:
    CommandHost() { host.load(); }

    // Builds the command into a new Command object, as a host does for a fresh item.
    host::Ref<substitute::Command> build(const std::u16string& name) {
        host::Ref<host::Object> obj = host.library().create<host::Command>();
        host.model().ComputeCmdAttrs(host.kernel(), host.componentModel(), name, obj);
        return host::Ref<substitute::Command>::share(dynamic_cast<substitute::Command*>(obj.get()));
    }

    substitute::Host host;
};

inline std::vector<substitute::Transaction*> transactionsOf(const substitute::Command& command) {
    std::vector<substitute::Transaction*> out;
    for (const auto& t : dynamic_cast<substitute::TransactionList&>(*command.transactions).items) {
        out.push_back(dynamic_cast<substitute::Transaction*>(t.get()));
    }
    return out;
}

inline std::vector<substitute::DataItem*> itemsOf(const host::Ref<host::DataItemList>& list) {
    std::vector<substitute::DataItem*> out;
    for (const auto& i : dynamic_cast<substitute::DataItemList&>(*list).items) {
        out.push_back(dynamic_cast<substitute::DataItem*>(i.get()));
    }
    return out;
}

inline std::vector<substitute::ResponseCode*> codesOf(const substitute::Command& command) {
    std::vector<substitute::ResponseCode*> out;
    for (const auto& c :
         dynamic_cast<substitute::ResponseCodeList&>(*command.responseCodes).items) {
        out.push_back(dynamic_cast<substitute::ResponseCode*>(c.get()));
    }
    return out;
}

// A list in the notation of the command tables: a constant as its number, a reference as the
// variable it carries (or <null>) with its flags and mask in parentheses.
inline std::u16string render(const host::Ref<host::DataItemList>& list) {
    std::u16string out;
    for (const auto* item : itemsOf(list)) {
        if (!out.empty()) {
            out += u", ";
        }
        if (item->type == 0) {
            out += host::fromUtf8(std::to_string(item->constant.as<std::int16_t>()));
            continue;
        }
        out += item->ref ? nameOf(item->ref) : u"<null>";
        if (item->isIndex && item->isInfo) {
            out += u" (index, info)";
        } else if (item->isInfo) {
            out += u" (info)";
        } else if (item->isIndex) {
            out += u" (index)";
        }
        if (item->mask.value_or(0) != 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(*item->mask));
            out += u" (mask " + host::fromUtf8(hex) + u")";
        }
    }
    return out;
}

} // namespace tests
