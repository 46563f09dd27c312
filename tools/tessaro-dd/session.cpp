/*
 * Helpers shared by the verbs: conversion between the host's UTF-16 text and UTF-8, item kind
 * names to host kinds and back, and the lifetime of a substitute host. openHost creates and loads
 * a host, applies --lang and then each --set in order, and only then attaches a device. finishWith
 * ends the host's use, either destroying it or parking it in a process-wide list.
 */
#include "session.h"

#include "edge.h"
#include "values.h"

#include <array>
#include <utility>
#include <vector>

namespace tool {

// Text from the host is shown as UTF-8; a lone surrogate, which no UTF-8 can carry, is shown
// as U+FFFD. Text from the command line has been checked as UTF-8 before it gets here.
std::string utf8(std::u16string_view text) {
    return toDisplay(text);
}
std::u16string utf16(std::string_view text) {
    return host::fromUtf8(text);
}

namespace {
// One table serves both directions: kindFromName matches a singular name against it, and kindName
// looks up a kind's name in it. "relation" maps to the refresh relation kind.
constexpr std::array<std::pair<std::string_view, host::ItemKind>, 8> kKinds{
    {
     {"variable", host::kVariableKind},
     {"command", host::kCommandKind},
     {"menu", host::kMenuKind},
     {"method", host::kMethodKind},
     {"relation", host::kRefreshRelationKind},
     {"array", host::kItemArrayKind},
     {"collection", host::kCollectionKind},
     {"editdisplay", host::kEditDisplayKind},
     }
};
} // namespace

// Only one trailing 's' is dropped, so "menus" and "menu" both give the menu kind. An empty name
// matches nothing and throws.
host::ItemKind kindFromName(const std::string& name) {
    std::string singular = name;
    if (!singular.empty() && singular.back() == 's') {
        singular.pop_back();
    }
    for (const auto& [text, kind] : kKinds) {
        if (singular == text) {
            return kind;
        }
    }
    throw UsageError("unknown kind \"" + name +
                     "\" (variables, commands, menus, methods, relations, arrays, collections)");
}

// Both relation kinds are tested before the table, so the refresh relation shows as "refresh
// relation" rather than the table's "relation". A kind outside the table shows as its number, e.g.
// "kind 42".
std::string kindName(std::int32_t kind) {
    if (kind == host::kUnitRelationKind) {
        return "unit relation";
    }
    if (kind == host::kRefreshRelationKind) {
        return "refresh relation";
    }
    for (const auto& [text, k] : kKinds) {
        if (k == kind) {
            return std::string(text);
        }
    }
    return "kind " + std::to_string(kind);
}

std::unique_ptr<substitute::Host> openHost(const Options& options) {
    auto host = std::make_unique<substitute::Host>(dd::Settings{options.unlockCode});
    // The component is loaded before any --set, since checkValue looks the variable up in the
    // loaded host.
    host->load();
    host->language = utf16(options.language);
    for (const auto& assignment : options.sets) {
        // The split is at the first '=', so "A=b=c" sets A to "b=c". eq == 0 refuses "=5", which
        // has no variable name.
        const auto eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0) {
            throw UsageError("malformed --set \"" + assignment + "\" (expected VAR=VALUE)");
        }
        const std::string variable = assignment.substr(0, eq);
        const CheckedValue checked =
            checkValue(*host, utf16(variable), assignment.substr(eq + 1), ValueUse::held);
        // An empty checked.value means the text failed the variable's check; checked.rule names
        // what was expected.
        if (!checked.value) {
            throw UsageError("--set " + variable + ": \"" + assignment.substr(eq + 1) +
                             "\" is not " + checked.rule);
        }
        host->setValue(utf16(variable), *checked.value);
    }
    if (options.attach) {
        options.attach(*host);
    }
    return host;
}

void finishWith(std::unique_ptr<substitute::Host> host, const Options& options) {
    // Returning here destroys the host when the parameter goes out of scope. A host with a link is
    // always destroyed.
    if (!options.hostsLastUntilExit || host->link() != nullptr) {
        return;
    }
    // Never destroyed, and reachable to the end: a leak checker does not count it.
    static auto* const kept = new std::vector<std::unique_ptr<substitute::Host>>;
    kept->push_back(std::move(host));
}

} // namespace tool
