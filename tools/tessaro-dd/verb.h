// A verb of the command line (a CLI11 subcommand) whose options are made only when the verb is
// given. CLI11 builds each option from several strings and vectors; for all verbs together that
// is a tenth of what a short verb's whole run costs, and a run uses one verb. The verb's own
// `--help` lists its options as before; the program's `--help` lists verbs, not their options.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <utility>

namespace tool {

inline CLI::App* addVerb(CLI::App& app, std::string name, std::string description,
                         std::function<void(CLI::App&)> options) {
    CLI::App* verb = app.add_subcommand(std::move(name), std::move(description));
    // CLI11 calls this once, when it meets the verb and before it reads the verb's arguments.
    verb->preparse_callback([verb, make = std::move(options)](std::size_t) { make(*verb); });
    return verb;
}

} // namespace tool
