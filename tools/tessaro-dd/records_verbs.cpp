/*
 * Implements the verbs that use the device records behind options.trail: listing devices, their
 * change history and configuration versions, comparing versions, writing an HTML or PDF report,
 * and scanning a link for devices. The constructor registers each verb and binds its options to
 * fields of one heap-held State; after parsing, dispatch runs whichever verb was parsed. Stored
 * versions are read into hosts opened without the device, and shownValues formats their variables
 * with labels and units.
 */
#include "records_verbs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dataset_json.h"
#include "link/connect.h"
#include "records/records.h"
#include "sim/responder.h"
#include "substitute/dataset.h"
#include "substitute/method_context.h"
#include "trail.h"
#include "tree.h"

namespace tool {

namespace {

namespace sub = substitute;

// Names a device in output lines by its hex device id, followed by its tag when it has one.
std::string named(const records::Device& d) {
    return sub::hexDeviceId(d.identity.deviceId) +
           (d.identity.tag.empty() ? "" : " " + d.identity.tag);
}

// A variable of a data set as a person reads it: label, value in its display format, unit.
struct Shown {
    std::string label;
    std::string value;
    std::string unit;
};

std::map<std::u16string, Shown> shownValues(sub::Host& host, const sub::DataSet& data,
                                            const std::string& language) {
    // All read values are set before any is formatted, so each value's format and its unit
    // variable read the data set, not what the host held before. Variables marked not read leave
    // the host's value in place.
    for (const auto& v : data.values) {
        if (v.origin != sub::Origin::NotRead) {
            host.setValue(v.name, v.value);
        }
    }
    // unitOf maps a variable to the variable holding its unit. That unit variable is computed and
    // formatted like any value.
    const auto unitOf = unitVariables(host);
    std::map<std::u16string, Shown> out;
    for (const auto& v : data.values) {
        Shown s;
        s.label = labelOf(host, host::kVariableKind, v.name, language);
        auto* variable = computeVariable(host, v.name);
        if (v.origin == sub::Origin::NotRead) {
            s.value = "(not read)";
        } else {
            s.value = utf8(sub::formatValue(host, v.name));
        }
        if (variable != nullptr && variable->constantUnit && !variable->constantUnit->empty()) {
            // The display text carries a constant unit already.
            s.unit.clear();
        } else if (const auto it = unitOf.find(v.name); it != unitOf.end()) {
            computeVariable(host, it->second);
            s.unit = utf8(sub::formatValue(host, it->second));
        }
        out[v.name] = std::move(s);
    }
    return out;
}

std::string withUnit(const Shown& s) {
    return s.unit.empty() ? s.value : s.value + " " + s.unit;
}

// Replaces <, >, & and " with entities; every other byte, UTF-8 included, passes unchanged.
std::string html(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A line holds time, user, kind and variable. It then shows "before -> after" when either side
// exists (with "?" for a missing side), the command and response when present, and the status.
std::string changeText(const records::Change& c) {
    std::string out = c.time + "  " + c.user + "  " + c.kind + " " + c.variable;
    if (c.before || c.after) {
        out += ": " + c.before.value_or("?") + " -> " + c.after.value_or("?");
    }
    if (c.command) {
        out += "  (command " + std::to_string(*c.command);
        if (c.response) {
            out += ", response " + std::to_string(*c.response);
        }
        out += ")";
    }
    // An operation or change still open was cut short: the process ended before it finished.
    const bool open = c.status == "pending" || c.status == "started";
    out += "  " + (open ? c.status + ", never finished" : c.status);
    // The detail is shown for downloads only.
    if (!c.detail.empty() && c.kind == "download") {
        out += " (" + c.detail + ")";
    }
    return out;
}

} // namespace

// Holds the records verbs' options and their CLI handles. CLI11 options are bound straight to
// these fields, and the State sits behind a unique_ptr, so those bindings keep pointing at the
// same object.
struct RecordsVerbs::State {
    Options& options;
    CLI::App* devices = nullptr;
    CLI::App* history = nullptr;
    CLI::App* versions = nullptr;
    CLI::App* diff = nullptr;
    CLI::App* report = nullptr;
    CLI::App* scan = nullptr;
    std::string scanUrl;
    // The highest polling address scan asks; the option is range-checked to 0 through 63.
    int lastPolling = 63;
    std::string since;
    std::string user;
    // The version numbers diff compares, as given; diffVerb accepts one or two.
    std::vector<std::int64_t> compared;
    std::string out;
    std::string pdf;

    explicit State(Options& o) : options(o) {}

    // The program's options without the device: a host for the records' own data sets.
    [[nodiscard]] Options offline() const {
        Options o = options;
        // Only the attachment is cleared; sets, language and trail carry over to the offline host.
        o.attach = {};
        return o;
    }

    records::Records& records() {
        // Every records read goes through here, so with --no-records, or with no trail, each verb
        // fails with the same usage message before reading anything.
        if (options.trail == nullptr || options.trail->off()) {
            throw UsageError("this verb reads the device records: not with --no-records");
        }
        return options.trail->records();
    }

    // The device named by its HART device id (hex), its tag, or a device URL to ask.
    records::Device device(const std::string& arg) {
        if (arg.empty()) {
            throw UsageError("name the device with --device ID (its device id, tag or URL)");
        }
        // A name in the records is tried first. Only text that looks like a device URL ("sim",
        // anything with "://", or serial:) then opens the device to learn its id and looks that
        // up.
        if (auto d = records().findDevice(arg)) {
            return *d;
        }
        const bool url =
            arg == "sim" || arg.find("://") != std::string::npos || arg.starts_with("serial:");
        if (url) {
            auto host = openHost(options); // attaches the device of --device
            const auto& id = host->link()->identity();
            if (auto d = records().findDevice(sub::hexDeviceId(id.deviceId))) {
                return *d;
            }
        }
        // Refuses when neither the given name nor the attached device's id is in the records.
        throw UsageError("the records (" + options.trail->shownUrl() + ") know no device \"" + arg +
                         "\"");
    }

    int devicesVerb() {
        const auto all = records().devices();
        if (all.empty()) {
            std::cout << "no device in the records (" << options.trail->shownUrl() << ")\n";
            return 0;
        }
        std::cout << "device id  tag       manufacturer type revision  first seen                "
                     "last seen                 URL\n";
        for (const auto& d : all) {
            // Each row is formatted into a 256-byte buffer, using the same column widths as the
            // header line.
            std::array<char, 256> line{};
            std::snprintf(line.data(), line.size(), "%-10s %-9s %-12d %-4d %-9d %-25s %-25s %s\n",
                          sub::hexDeviceId(d.identity.deviceId).c_str(), d.identity.tag.c_str(),
                          d.identity.manufacturer, d.identity.deviceType, d.identity.deviceRevision,
                          d.firstSeen.c_str(), d.lastSeen.c_str(), d.identity.url.c_str());
            std::cout << line.data();
        }
        return 0;
    }

    int historyVerb(const std::string& arg) {
        records::HistoryFilter f;
        std::map<std::int64_t, std::string> names;
        // --device, --since and --user each narrow the one query, and only when given.
        if (!arg.empty()) {
            const auto d = device(arg);
            f.device = d.id;
        }
        if (!since.empty()) {
            f.since = since;
        }
        if (!user.empty()) {
            f.user = user;
        }
        // The names of all devices are gathered first so each change line can show its device; an
        // id not among them prints as "[]".
        for (const auto& d : records().devices()) {
            names[d.id] = named(d);
        }
        const auto changes = records().history(f);
        for (const auto& c : changes) {
            std::cout << changeText(c) << "  [" << names[c.device] << "]\n";
        }
        if (changes.empty()) {
            std::cout << "no change recorded\n";
        }
        return 0;
    }

    int versionsVerb(const std::string& arg) {
        const auto d = device(arg);
        std::cout << "versions of " << named(d) << ":\n";
        for (const auto& v : records().versions(d.id)) {
            // The count of values not read is shown only when above zero.
            std::cout << "  " << v.id << "  " << v.time << "  " << v.kind << " by " << v.user
                      << ", " << v.values << " values"
                      << (v.notRead > 0 ? ", " + std::to_string(v.notRead) + " not read" : "")
                      << "\n";
        }
        return 0;
    }

    // Loads a stored version's data set into host and sets title for the output. An unknown id is
    // a usage error; data that is not JSON throws a json exception, which dispatch reports.
    sub::DataSet dataOf(sub::Host& host, std::int64_t id, std::string& title) {
        const auto v = records().version(id);
        if (!v) {
            throw UsageError("the records hold no version " + std::to_string(id));
        }
        title =
            "version " + std::to_string(id) + " (" + v->kind + " " + v->time + ", " + v->user + ")";
        return readDataSet(host, nlohmann::json::parse(v->data));
    }

    int diffVerb(const std::string& arg) {
        // Accepted: two versions, or one version together with --device naming the device to read
        // now.
        if (compared.empty() || compared.size() > 2) {
            throw UsageError("diff takes two versions, or one and --device URL for the device now");
        }
        if (compared.size() == 1 && arg.empty()) {
            throw UsageError(
                "diff with one version compares it with the device: give --device URL");
        }
        // first parses both data sets but formats only A. B is formatted on a separate host,
        // other, so variables B did not read are not shown with A's values.
        auto first = openHost(offline());
        std::string titleA;
        std::string titleB;
        const auto a = dataOf(*first, compared[0], titleA);
        sub::DataSet b;
        if (compared.size() == 2) {
            b = dataOf(*first, compared[1], titleB);
        } else {
            // With one version, b comes from uploading the device attached through the program's
            // options.
            auto live = openHost(options);
            b = sub::upload(*live);
            titleB = "the device now (" + arg + ")";
        }
        const auto shownA = shownValues(*first, a, options.language);
        auto other = openHost(offline());
        const auto shownB = shownValues(*other, b, options.language);
        std::cout << titleA << "\n  against " << titleB << "\n";
        int differ = 0;
        // Values are compared as displayed, with their unit, and only A's variables are walked;
        // one missing from B shows as (absent).
        for (const auto& v : a.values) {
            const auto it = shownB.find(v.name);
            const Shown& before = shownA.at(v.name);
            const std::string after = it != shownB.end() ? withUnit(it->second) : "(absent)";
            if (withUnit(before) != after) {
                ++differ;
                std::cout << before.label << " (" << utf8(v.name) << "): " << withUnit(before)
                          << " -> " << after << "\n";
            }
        }
        std::cout << (differ == 0 ? "no variable differs"
                                  : std::to_string(differ) + " variable(s) differ")
                  << "\n";
        return 0;
    }

    int reportVerb(const std::string& arg) {
        const auto d = device(arg);
        const auto all = records().versions(d.id);
        std::ostringstream page;
        page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << html(named(d))
             << "</title>\n<style>body{font-family:sans-serif;margin:2em}"
             << "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 8px;"
             << "text-align:left}th{background:#eee}</style></head><body>\n"
             << "<h1>Device report: " << html(named(d)) << "</h1>\n<table>"
             << "<tr><th>Device id</th><td>" << sub::hexDeviceId(d.identity.deviceId)
             << "</td></tr>"
             << "<tr><th>Tag</th><td>" << html(d.identity.tag) << "</td></tr>"
             << "<tr><th>Manufacturer id</th><td>" << d.identity.manufacturer << "</td></tr>"
             << "<tr><th>Device type</th><td>" << d.identity.deviceType << "</td></tr>"
             << "<tr><th>Device revision</th><td>" << d.identity.deviceRevision << "</td></tr>"
             << "<tr><th>Reached by</th><td>" << html(d.identity.url) << "</td></tr>"
             << "<tr><th>First seen</th><td>" << html(d.firstSeen) << "</td></tr>"
             << "<tr><th>Last seen</th><td>" << html(d.lastSeen) << "</td></tr></table>\n";
        if (all.empty()) {
            page << "<p>No configuration has been uploaded from this device.</p>\n";
        } else {
            // The report shows the configuration of the last version the records return for the
            // device.
            const auto& last = all.back();
            auto host = openHost(offline());
            const auto data = readDataSet(*host, nlohmann::json::parse(last.data));
            const auto shown = shownValues(*host, data, options.language);
            page << "<h2>Configuration (version " << last.id << ", " << html(last.kind) << " "
                 << html(last.time) << " by " << html(last.user) << ")</h2>\n"
                 << "<table><tr><th>Variable</th><th>Value</th><th>Unit</th></tr>\n";
            for (const auto& v : data.values) {
                const Shown& s = shown.at(v.name);
                page << "<tr><td>" << html(s.label) << "</td><td>" << html(s.value) << "</td><td>"
                     << html(s.unit) << "</td></tr>\n";
            }
            page << "</table>\n";
        }
        records::HistoryFilter f;
        f.device = d.id;
        const auto changes = records().history(f);
        page << "<h2>Calibrations and method runs</h2>\n<ul>\n";
        // Every method run in the device's history is listed here, however old.
        for (const auto& c : changes) {
            if (c.kind == "method") {
                page << "<li>" << html(changeText(c)) << "</li>\n";
            }
        }
        page << "</ul>\n<h2>Changes</h2>\n<ul>\n";
        // Other changes are taken only from the last 50 entries. With 120 changes, entries 70 to
        // 119 are walked and the method runs among them skipped.
        const std::size_t first = changes.size() > 50 ? changes.size() - 50 : 0;
        for (std::size_t i = first; i < changes.size(); ++i) {
            if (changes[i].kind != "method") {
                page << "<li>" << html(changeText(changes[i])) << "</li>\n";
            }
        }
        page << "</ul>\n</body></html>\n";
        // Without --out or --pdf the page goes to standard output. With only --pdf, it is first
        // written to pdf + ".html" (r.pdf gives r.pdf.html).
        if (out.empty() && pdf.empty()) {
            std::cout << page.str();
            return 0;
        }
        const std::string htmlFile = out.empty() ? pdf + ".html" : out;
        std::ofstream(htmlFile) << page.str();
        if (!out.empty()) {
            std::cout << "report written to " << out << "\n";
        }
        if (!pdf.empty()) {
            // The HTML file is removed after printing only when --out did not ask for it.
            return printPdf(htmlFile, out.empty());
        }
        return 0;
    }

    // Asks command 0 at every polling address behind the URL and records each device that
    // answers, with its tag.
    int scanVerb(const hartlink::DeviceUrl& url) {
        records(); // refuses --no-records before anything is asked
        std::unique_ptr<sim::LocalSimulator> simulator;
        std::unique_ptr<hartlink::Channel> channel;
        hartlink::Channel* to = nullptr;
        // A simulated transport uses an in-process simulator's channel, and any other goes through
        // connect. Either channel must outlive link, which is why both are held in this function.
        if (url.transport == hartlink::DeviceUrl::Transport::Simulated) {
            simulator = std::make_unique<sim::LocalSimulator>();
            to = &simulator->channel;
        } else {
            channel = hartlink::connect(url);
            to = channel.get();
        }
        auto host = openHost(offline());
        // The host attaches at short address 0, and identify then asks each polling address in
        // turn.
        auto& link = host->attach(*to, hart::Address::shortForm(0));
        int found = 0;
        for (int polling = 0; polling <= lastPolling; ++polling) {
            try {
                // A device answering with a non-zero response code is skipped, like an address
                // where nobody answers.
                if (link.identify(static_cast<std::uint8_t>(polling)).responseCode != 0) {
                    continue;
                }
            } catch (const hartlink::LinkError&) {
                continue; // nobody at this address
            } catch (const hart::CodecError&) {
                continue;
            }
            // The tag is emptied before asking, so a device whose tag request fails is not
            // recorded with the previous device's tag.
            host->setValue(u"tag", std::u16string());
            try {
                link.send(13); // the tag, for the record
            } catch (const std::exception&) {
                // a device that does not tell its tag is recorded without one
            }
            const host::Variant tag = host->value(u"tag");
            // Only a text value counts as a tag; anything else records an empty tag.
            const std::u16string tagText = tag.deref().holds<std::u16string>()
                                               ? tag.deref().as<std::u16string>()
                                               : std::u16string();
            // The record's URL is the scan URL text plus "?poll=" and the address, for example
            // sim?poll=3.
            options.trail->seen(link, scanUrl + "?poll=" + std::to_string(polling), tagText);
            const auto& id = link.identity();
            ++found;
            std::cout << "polling address " << polling << ": " << sub::hexDeviceId(id.deviceId)
                      << " " << utf8(tagText) << " (" << sub::describe(id) << ")\n";
        }
        std::cout << found << " device(s) found and recorded\n";
        return 0;
    }

    // Prints the page to PDF through headless Chromium, where it is installed.
    int printPdf(const std::string& htmlFile, bool removeHtml) {
        // TESSARO_CHROMIUM, when set, names the program instead of the default path; either way
        // the file must exist.
        const char* chromium = std::getenv("TESSARO_CHROMIUM");
        const std::string program = chromium != nullptr ? chromium : "/usr/bin/chromium";
        if (!std::filesystem::exists(program)) {
            std::cerr << "tessaro-dd: --pdf needs chromium (" << program << " is missing)\n";
            return 1;
        }
        const pid_t child = fork();
        // The child replaces itself with chromium, printing the page's absolute file URL to the
        // PDF path; if execl returns, the child exits with 127.
        if (child == 0) {
            const std::string target = "--print-to-pdf=" + pdf;
            const std::string page = "file://" + std::filesystem::absolute(htmlFile).string();
            execl(program.c_str(), program.c_str(), "--headless", "--no-sandbox", "--disable-gpu",
                  "--no-first-run", "--disable-background-networking", "--no-pdf-header-footer",
                  target.c_str(), page.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        // The parent waits for chromium to end before removing the HTML or checking the result.
        waitpid(child, &status, 0);
        if (removeHtml) {
            std::filesystem::remove(htmlFile);
        }
        // Success needs a normal exit with status 0 and the PDF file present afterwards.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(pdf)) {
            std::cerr << "tessaro-dd: chromium could not print " << pdf << "\n";
            return 1;
        }
        std::cout << "report printed to " << pdf << "\n";
        return 0;
    }
};

// The registration lambdas capture s by reference, so options bound inside them write into the
// heap-held State.
RecordsVerbs::RecordsVerbs(Verbs& verbs, Options& options) : s_(std::make_unique<State>(options)) {
    State& s = *s_;
    s.devices = verbs.add("devices", "The devices in the records", [](CLI::App&) {});
    s.history = verbs.add("history", "Changes made to devices (--device ID: one device)",
                          [&s](CLI::App& verb) {
                              verb.add_option("--since", s.since,
                                              "From this time on (2026-12-15 or 2026-12-15T08:00)");
                              verb.add_option("--user", s.user, "Made by this user");
                          });
    s.versions = verbs.add("versions", "The configuration versions of a device (--device ID)",
                           [](CLI::App&) {});
    s.diff = verbs.add(
        "diff", "Two versions compared, or one with the device (--device URL)",
        [&s](CLI::App& verb) {
            verb.add_option("VERSION", s.compared, "One or two version numbers")->required();
        });
    s.report =
        verbs.add("report", "A printable page of a device (--device ID)", [&s](CLI::App& verb) {
            verb.add_option("--out", s.out, "Write the page to FILE.html");
            verb.add_option("--pdf", s.pdf, "Print it to FILE.pdf (headless chromium)");
        });
    s.scan =
        verbs.add("scan", "Find the devices behind a URL and record them", [&s](CLI::App& verb) {
            verb.add_option("URL", s.scanUrl, "sim, hartip://HOST[:PORT], ...")->required();
            verb.add_option("--last-polling", s.lastPolling,
                            "Ask polling addresses 0 to N (default 63)")
                ->check(CLI::Range(0, 63));
        });
}

RecordsVerbs::~RecordsVerbs() = default;

// Checks the records verbs in order and runs the parsed one, returning nothing when none was
// parsed so the caller goes on. Records and JSON errors become one line on standard error and exit
// code 1; other exceptions pass to the caller.
std::optional<int>
RecordsVerbs::dispatch(const std::string& device,
                       const std::function<hartlink::DeviceUrl(const std::string&)>& keyed) {
    try {
        if (s_->devices->parsed()) {
            return s_->devicesVerb();
        }
        if (s_->history->parsed()) {
            return s_->historyVerb(device);
        }
        if (s_->versions->parsed()) {
            return s_->versionsVerb(device);
        }
        if (s_->diff->parsed()) {
            return s_->diffVerb(device);
        }
        if (s_->report->parsed()) {
            return s_->reportVerb(device);
        }
        if (s_->scan->parsed()) {
            // scan converts its URL text through keyed before scanVerb uses it.
            return s_->scanVerb(keyed(s_->scanUrl));
        }
    } catch (const records::RecordsError& e) {
        std::cerr << "tessaro-dd: " << e.what() << "\n";
        return 1;
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "tessaro-dd: a version in the records is not a data set: " << e.what() << "\n";
        return 1;
    }
    return std::nullopt;
}

} // namespace tool
