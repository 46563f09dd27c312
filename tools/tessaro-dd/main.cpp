// tessaro-dd: loads the component into the substitute host and shows what a device-manager
// host would see.
#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "component/kernel_information.h"
#include "dd/common/call.h"
#include "dd/common/device_facts.h"
#include "describe.h"
#include "device.h"
#include "edge.h"
#include "journal.h"
#include "print.h"
#include "records_verbs.h"
#include "run.h"
#include "serve.h"
#include "session.h"
#include "simulate.h"
#include "trail.h"
#include "tree.h"
#include "verb.h"

namespace {

using tool::utf16;
using tool::utf8;

// Converts a UTF-16 text to UTF-8 and wraps it in double quotes, so an empty answer prints as ""
// and blanks at either end stay visible.
std::string inQuotes(const std::u16string& text) {
    return "\"" + utf8(text) + "\"";
}

// The ExtMenuEntry indexes a host asks for: from 0 upwards until an entry is empty.
constexpr std::int32_t kMaxExtMenuIndex = 63;

// Prints ExtMenuEntry and GetExtMenuDescription for one index; identity calls it once for a given
// --menu-id, or once for each index it walks.
void showExtMenu(const component::KernelInformation& info, std::int32_t index) {
    std::cout << "ExtMenuEntry(" << index << "): " << inQuotes(info.ExtMenuEntry(index)) << "\n";
    // The by-reference arguments go in with known values, so that a change shows.
    const std::int32_t passedId = 0;
    // applicationId starts at passedId and both strings start empty. When all three still hold
    // these values after the call, the line is marked "(left as passed)".
    std::int32_t applicationId = passedId;
    std::u16string name;
    std::u16string description;
    info.GetExtMenuDescription(index, applicationId, name, description);
    std::cout << "GetExtMenuDescription(" << index << "): ApplicationID " << applicationId
              << ", Name " << inQuotes(name) << ", Description " << inQuotes(description)
              << (applicationId == passedId && name.empty() && description.empty()
                      ? " (left as passed)"
                      : "")
              << "\n";
}

// What the IKernelInformation members answer; with `menuId`, only the three menu members for
// that identifier.
int identity(std::optional<std::int32_t> menuId) {
    const component::KernelInformation info;
    // With a menu id, only the three menu members are asked. The id goes unchanged to StdMenuEntry
    // and to the ExtMenu pair, even outside the ranges the full listing walks.
    if (menuId) {
        std::cout << "StdMenuEntry(" << *menuId << "): " << inQuotes(info.StdMenuEntry(*menuId))
                  << "\n";
        showExtMenu(info, *menuId);
        return 0;
    }
    // A picture is described by its size and depth only; its pixels are not printed.
    auto picture = [](const component::Picture& p) {
        return "picture " + std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
               std::to_string(p.bitsPerPixel) + " bits per pixel";
    };
    std::cout << "ManufacturerIcon: " << picture(info.ManufacturerIcon()) << "\n"
              << "ManufacturerName: " << inQuotes(info.ManufacturerName()) << "\n"
              << "DeviceIcon: " << picture(info.DeviceIcon()) << "\n"
              << "DeviceName: " << inQuotes(info.DeviceName()) << "\n"
              << "DeviceDescription: " << inQuotes(info.DeviceDescription()) << "\n"
              << "ExternalHelpFile: " << inQuotes(info.ExternalHelpFile()) << "\n";
    // The standard menu positions a host fills: 1 to 12.
    for (std::int32_t id = 1; id <= 12; ++id) {
        std::cout << "StdMenuEntry(" << id << "): " << inQuotes(info.StdMenuEntry(id)) << "\n";
    }
    // Each index is printed before the empty check, so the first empty entry shows too. With
    // entries 0 to 2 filled, indexes 0 to 3 print and the loop stops. At most 64 indexes, 0 to
    // kMaxExtMenuIndex, are asked.
    for (std::int32_t index = 0; index <= kMaxExtMenuIndex; ++index) {
        showExtMenu(info, index);
        if (info.ExtMenuEntry(index).empty()) {
            break;
        }
    }
    std::cout << "ServerPath: " << inQuotes(info.ServerPath()) << "\n"
              << "ServerName: " << inQuotes(info.ServerName()) << "\n"
              << "GetLocalVersion: " << inQuotes(info.GetLocalVersion()) << "\n";
    return 0;
}

// Opens a host with the program's options, prints the names registered for one kind one per line,
// and hands the host back through finishWith.
int list(const tool::Options& options, const std::string& kindName) {
    const auto kind = tool::kindFromName(kindName);
    auto host = tool::openHost(options);
    auto names = host->names(kind);
    // For the refresh-relation kind the names come from the relation list instead, and entries
    // that are not an ItemRef are skipped.
    if (kind == host::kRefreshRelationKind) {
        names.clear(); // both relation kinds, in registration order
        for (const auto& r : host->relationList()->items) {
            if (auto* ref = dynamic_cast<substitute::ItemRef*>(r.get())) {
                names.emplace_back(ref->name);
            }
        }
    }
    for (const auto& name : names) {
        std::cout << utf8(name) << "\n";
    }
    tool::finishWith(std::move(host), options);
    return 0;
}

// Prints one item as describeItem builds it: either as JSON indented by two, or through
// printDocument in the chosen language section.
int show(const tool::Options& options, const std::string& kindName, const std::string& name,
         bool json) {
    const auto kind = tool::kindFromName(kindName);
    auto host = tool::openHost(options);
    const auto doc = tool::describeItem(*host, kind, utf16(name));
    if (json) {
        // The false third argument keeps non-ASCII text as UTF-8 instead of escapes.
        // tool::kReplaceInvalid is passed as the handler for invalid UTF-8.
        std::cout << doc.dump(2, ' ', false, tool::kReplaceInvalid) << "\n";
    } else {
        tool::printDocument(std::cout, doc, options.language);
    }
    tool::finishWith(std::move(host), options);
    return 0;
}

// The journal goes to standard output and the member's return to standard error, so the journal
// can be redirected to a file on its own.
int journal(const tool::Options& options, const tool::RunOptions& run, const std::string& member,
            const std::string& name) {
    tool::writeJournal(std::cout, std::cerr, options, run, member, name);
    return 0;
}

// A whole number option, refused with one clear line.
template <class T>
T numberOption(const std::string& option, const std::string& text, std::int64_t lowest,
               std::int64_t highest, const std::string& rule) {
    // parseInteger yields no value for text that is not a whole number. The range is checked on
    // the 64-bit value before the cast, so the cast to T cannot narrow. For example, --abort-at 0
    // is refused with a message that includes the rule text.
    const auto v = tool::parseInteger(text);
    if (!v || *v < lowest || *v > highest) {
        throw tool::UsageError(option + " \"" + text + "\" is not " + rule);
    }
    return static_cast<T>(*v);
}

// Declares every option and verb, parses the command line once, and converts the values that need
// more than CLI11's checks. It then dispatches: records, device, simulate and serve verbs first,
// then the verbs defined in this file, with the method run last.
int run(int argc, char** argv) {
    // Text from the command line is checked once, here: everything after may take it as UTF-8.
    for (int i = 1; i < argc; ++i) {
        if (!tool::isUtf8(argv[i])) {
            throw tool::UsageError("argument " + std::to_string(i) + " is not UTF-8 text");
        }
    }
    CLI::App app{
        "tessaro-dd: the Tessaro S / QTx x3x / V7.1 device description, as a host sees it"};
    // At most one verb may be given. allow_extras keeps unmatched words as remaining() instead of
    // a parse error, so the checks below can word the message. fallthrough lets program-wide
    // options such as --set appear after a verb.
    app.require_subcommand(0, 1);
    app.allow_extras();
    app.fallthrough();
    tool::Verbs verbs(app, argc, argv);
    tool::Options options;
    options.hostsLastUntilExit = true; // the program ends after its verb
    // Each --set takes one VAR=VALUE, and repeated uses collect into options.sets in the order
    // given.
    app.add_option("--set", options.sets, "Set a current value before the call (VAR=VALUE)")
        ->type_name("VAR=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--lang", options.language, "Language section to show (de, fr, kt, en, ...)");
    // The unlock code is taken as text and converted only after parsing, so a wrong value gets
    // numberOption's one-line message naming the valid range.
    std::string unlockCode;
    app.add_option("--unlock-code", unlockCode,
                   "Unlock code the pre-download hook writes (0 to " +
                       std::to_string(dd::kHighestUnlockCode) + ", default " +
                       std::to_string(dd::kFactoryUnlockCode) + ")");

    std::string recordsUrl;
    bool noRecords = false;
    // --records and --no-records are checked against each other only after parsing, just before
    // the Trail is built from them.
    app.add_option("--records", recordsUrl,
                   "Device records: sqlite:PATH or postgresql://... (default: sqlite:" +
                       std::string("$XDG_DATA_HOME/tessaro-dd/records.sqlite)"));
    app.add_flag("--no-records", noRecords, "Keep nothing in the device records");

    std::string menuId;
    auto* identityCmd =
        verbs.add("identity", "The IKernelInformation answers", [&](CLI::App& verb) {
            verb.add_option("--menu-id", menuId,
                            "Ask StdMenuEntry, ExtMenuEntry and GetExtMenuDescription for one id");
        });

    // kind is shared by list and show, and name by show, journal, tree and run. Only one verb is
    // parsed per run, so these fields never hold two verbs' values at once.
    std::string kind;
    std::string name;
    auto* listCmd =
        verbs.add("list", "Registered names of a kind, in registration order", [&](CLI::App& verb) {
            verb.add_option("KIND", kind,
                            "variables, commands, menus, methods, relations, arrays, collections")
                ->required();
        });

    bool json = false;
    auto* showCmd = verbs.add(
        "show", "One item as the host holds it after its Compute call", [&](CLI::App& verb) {
            verb.add_option("KIND", kind,
                            "variable, command, menu, method, relation, array, collection")
                ->required();
            verb.add_option("NAME", name, "The item's name")->required();
            verb.add_flag("--json", json, "Print JSON");
        });

    // Options of a method run, taken by `run` and by `journal ExecuteMethodBody`.
    tool::RunOptions run;
    // abortAt is text for the same reason as unlockCode. methodRunOptions adds the same three
    // options to journal and to run, all writing into the one RunOptions.
    std::string abortAt;
    const auto methodRunOptions = [&](CLI::App& cmd) {
        cmd.add_option("--answer", run.answers, "Answer for the next prompt (repeatable)")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        cmd.add_option("--abort-at", abortAt, "Make Status non-zero at the Nth checked service");
        cmd.add_option("--response", run.responses, "Response code for a command (CMD=CODE)")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };

    std::string member;
    auto* journalCmd =
        verbs.add("journal", "The host calls one IDDDataModel member makes", [&](CLI::App& verb) {
            verb.add_option("MEMBER", member, "IDDDataModel member, e.g. ComputeVarAttrs")
                ->required();
            verb.add_option("NAME", name, "Item name for Compute... members and method bodies");
            methodRunOptions(verb);
        });

    bool offline = false;
    auto* treeCmd =
        verbs.add("tree", "The menu tree from root_menu (or MENU)", [&](CLI::App& verb) {
            verb.add_option("MENU", name, "Menu to start from");
            verb.add_flag("--offline", offline, "Start at offline_root_menu");
        });

    verbs.add("run", "Run a method against the substitute host", [&](CLI::App& verb) {
        verb.add_option("METHOD", name, "Method name")->required();
        methodRunOptions(verb);
        verb.add_flag("--no-wait", run.noWait, "Do not wait during delays");
        verb.add_flag("--journal", run.journal, "Print the journal of the run instead");
    });

    // These helpers register their own verbs before parsing; their dispatch calls come only after
    // the option values below have been converted.
    tool::DeviceVerbs device(verbs, options);
    tool::SimulateVerb simulate(verbs);
    tool::ServeVerb serve(verbs, options);
    tool::RecordsVerbs recordsVerbs(verbs, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e); // --help
    } catch (const CLI::ParseError& e) {
        throw tool::UsageError(e.what());
    }
    // remaining() holds the unmatched words. With no verb, the first such word is named as an
    // unknown verb; with no words at all, the message asks for a verb.
    if (app.get_subcommands().empty()) {
        const auto rest = app.remaining();
        throw tool::UsageError(
            (rest.empty() ? std::string("a verb is required")
                          : "unknown verb \"" + rest.front() + "\"") +
            " (identity, list, show, journal, tree, run, read, write, upload, download, monitor, "
            "frame, simulate, serve, devices, history, versions, diff, report, scan; --help for "
            "more)");
    }
    // A verb was found, so any word still unmatched is refused here rather than ignored.
    if (const auto rest = app.remaining(); !rest.empty()) {
        throw tool::UsageError("unexpected argument \"" + rest.front() + "\"");
    }
    if (!unlockCode.empty()) {
        // Valid codes run from 0 to dd::kHighestUnlockCode. The refusal also names
        // dd::kPermanentLock and what it would do.
        options.unlockCode = numberOption<int>(
            "--unlock-code", unlockCode, 0, dd::kHighestUnlockCode,
            "an unlock code (a whole number from 0 to " + std::to_string(dd::kHighestUnlockCode) +
                "; " + std::to_string(dd::kPermanentLock) + " would lock the device for good)");
    }
    if (!abortAt.empty()) {
        run.abortAt = numberOption<int>("--abort-at", abortAt, 1, 1000000,
                                        "a checked service (a whole number from 1 to 1000000)");
    }

    if (noRecords && !recordsUrl.empty()) {
        throw tool::UsageError("give --records URL or --no-records, not both");
    }
    // trail lives on run's stack, so options.trail points at it only until run returns; every verb
    // below runs within that time.
    tool::Trail trail(recordsUrl, noRecords);
    options.trail = &trail;
    // Each dispatch returns an exit code when it owns the parsed verb and nothing otherwise, so
    // the first one that answers ends the run. The records verbs get the --device text and a
    // function that turns a URL text into a DeviceUrl through device.
    if (const auto code = recordsVerbs.dispatch(
            device.url(), [&device](const std::string& url) { return device.keyed(url); })) {
        return *code;
    }
    if (const auto code = device.dispatch()) {
        return *code;
    }
    if (const auto code = simulate.dispatch()) {
        return *code;
    }
    if (const auto code = serve.dispatch(device.url(), argv)) {
        return *code;
    }
    // --menu-id accepts the whole signed 32-bit range, negatives included.
    if (identityCmd->parsed()) {
        std::optional<std::int32_t> id;
        if (!menuId.empty()) {
            id = numberOption<std::int32_t>("--menu-id", menuId, INT32_MIN, INT32_MAX,
                                            "a 32-bit whole number");
        }
        return identity(id);
    }
    if (listCmd->parsed()) {
        return list(options, kind);
    }
    if (showCmd->parsed()) {
        return show(options, kind, name, json);
    }
    if (journalCmd->parsed()) {
        return journal(options, run, member, name);
    }
    if (treeCmd->parsed()) {
        auto host = tool::openHost(options);
        // An explicit MENU wins over --offline; otherwise the walk starts at offline_root_menu or
        // root_menu.
        const std::string start =
            !name.empty() ? name : (offline ? "offline_root_menu" : "root_menu");
        tool::printTree(std::cout, *host, utf16(start), options.language);
        tool::finishWith(std::move(host), options);
        return 0;
    }
    // Reached when no earlier check claimed the verb. Of the verbs this function adds, run is the
    // one left (its handle is not kept), and its METHOD arrives in name.
    return tool::runMethod(options, run, name);
}

// One error path: a wrong command line exits 2, a failing member or anything else exits 1,
// each with one line on standard error; nothing escapes as an uncaught exception.
int runReportingFailures(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const tool::UsageError& e) {
        std::cerr << "tessaro-dd: " << e.what() << "\n";
        return 2;
    } catch (const host::Error& e) {
        // A host::Error's message goes through toDisplay before printing; other exceptions print
        // what() as it is.
        std::cerr << "tessaro-dd: the call failed: " << tool::toDisplay(e.message()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tessaro-dd: " << e.what() << "\n";
        return 1;
    } catch (...) {
        std::cerr << "tessaro-dd: an unknown failure\n";
        return 1;
    }
}

} // namespace

// runReportingFailures catches everything, so code is a verb's result or the error path's 1 or 2,
// and nothing is thrown past this line.
int main(int argc, char** argv) {
    const int code = runReportingFailures(argc, argv);
    // Every verb has closed its files and ended its threads by now. What is left is memory,
    // which the exit handlers would hand back block by block (a tenth of a short verb's run) and
    // the system takes back at once; so the program flushes its output and ends. Under the
    // address sanitizer it ends normally, for the leak check that runs at exit.
    std::cout.flush();
    std::cerr.flush();
    // fflush(nullptr) flushes every C stdio output stream, which covers output written through
    // printf-style calls.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    return code;
#else
    // std::_Exit runs no atexit handlers or static destructors and does not flush streams, which
    // is why the three flushes come first.
    std::_Exit(code);
#endif
}
