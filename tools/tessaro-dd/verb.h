// The verbs of the command line (CLI11 subcommands), each made only when the command line may
// use it. A CLI11 subcommand and each of its options are built from several strings, vectors and
// functions: for all verbs together that is a tenth of what a short verb's whole run costs, and
// a run uses one verb.
// - A verb whose name is none of the arguments cannot be given, so it is not made at all: its
//   place is taken by a stand-in that is never parsed. When no argument names a verb, or help is
//   asked for, every verb is made, so that help and errors list them all as before.
// - A verb's options are made when CLI11 meets the verb. The verb's own `--help` lists its
//   options as before; the program's `--help` lists verbs, not their options.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tool {

class Verbs {
  public:
    // Every verb the program has, in the order it adds them.
    static constexpr std::array<std::string_view, 19> kNames = {
        "identity", "list",    "show",     "journal", "tree",  "run",      "read",
        "write",    "upload",  "download", "monitor", "frame", "simulate", "serve",
        "devices",  "history", "versions", "diff",    "report"};

    Verbs(CLI::App& app, int argc, const char* const* argv) : app_(app) {
        bool help = false;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            help = help || arg == "-h" || arg == "--help";
            if (std::find(kNames.begin(), kNames.end(), arg) != kNames.end()) {
                named_.push_back(arg);
            }
        }
        every_ = help || named_.empty();
    }

    [[nodiscard]] CLI::App& app() const { return app_; }

    // Adds the verb when the command line may use it; otherwise gives the stand-in, whose
    // parsed() is always false.
    CLI::App* add(std::string name, std::string description,
                  std::function<void(CLI::App&)> options) {
        if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) {
            throw std::logic_error("the verb \"" + name + "\" is missing from Verbs::kNames");
        }
        if (!every_ && std::find(named_.begin(), named_.end(), name) == named_.end()) {
            return &unused_;
        }
        CLI::App* verb = app_.add_subcommand(std::move(name), std::move(description));
        added_.push_back(verb);
        // CLI11 calls this once, when it meets the verb and before it reads the verb's arguments.
        verb->preparse_callback([verb, make = std::move(options)](std::size_t) { make(*verb); });
        return verb;
    }

    // A verb added before (or the stand-in).
    [[nodiscard]] CLI::App* find(std::string_view name) {
        for (CLI::App* verb : added_) {
            if (verb->get_name() == name) {
                return verb;
            }
        }
        return &unused_;
    }

  private:
    CLI::App& app_;
    std::vector<std::string_view> named_;
    std::vector<CLI::App*> added_;
    bool every_ = true;
    CLI::App unused_{"", "unused"};
};

} // namespace tool
