/*
 * Implements tessaro-dd's device verbs (identity, read, write, upload, download and monitor) plus
 * the offline frame verb, on a substitute host attached to a live or simulated HART link. The
 * DeviceVerbs constructor registers the options and verbs, which CLI11 binds straight to State's
 * fields, and installs options.attach. That hook resolves the device URL, opens one channel kept
 * in State, attaches it to the host, and finds the device by command 0 or by its long address.
 * dispatch runs at most one verb method, and each opens a host with openHost and works through
 * host->link(). Verbs that change the device record each change before and after making it, and
 * stop if it cannot be recorded. Link and codec errors become a one-line message and status 1.
 */
#include "device.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "atomic_file.h"
#include "dataset_json.h"
#include "describe.h"
#include "link/connect.h"
#include "sim/responder.h"
#include "substitute/dataset.h"
#include "substitute/live_link.h"
#include "substitute/responses.h"
#include "trail.h"
#include "verb.h"

namespace tool {

namespace {

// Set by the SIGINT handler and tested by monitorVerb's loop condition. A volatile sig_atomic_t is
// the type the C standard lets a signal handler write.
volatile std::sig_atomic_t stopMonitor = 0;
extern "C" void onMonitorInterrupt(int /*signal*/) {
    stopMonitor = 1;
}

// Text is shown in quotes and numbers with up to seven significant digits, so 3.14159265 prints as
// 3.141593.
std::string shown(const host::Variant& v) {
    const host::Variant& value = v.deref();
    if (value.holds<std::u16string>()) {
        return "\"" + utf8(value.as<std::u16string>()) + "\"";
    }
    std::ostringstream out;
    out << std::setprecision(7) << value.number();
    return out.str();
}

// The --verbose trace of one frame: a header line, the whole frame in hex, then each decoded field
// named by its variable, or "constant".
std::string fields(const hart::Frame& frame, const hart::ItemList* layout,
                   const substitute::VariableNumbers& numbers) {
    std::ostringstream out;
    out << (frame.type == hart::FrameType::Request ? "->" : "<-") << " command "
        << int(frame.command) << " " << (frame.address.isLong ? "long" : "short") << " address, "
        << int(frame.count) << " data bytes\n   " << hart::hex(hart::encode(frame, 0)) << "\n";
    if (layout == nullptr) {
        return out.str();
    }
    // A reply with exactly two data bytes holds only the two status bytes, so only the first two
    // layout items are decoded; decoding the full layout would fail on the short data.
    const bool statusOnly = frame.type == hart::FrameType::Reply && frame.count == 2;
    hart::ItemList list;
    for (std::size_t i = 0; i < layout->count && (!statusOnly || i < 2); ++i) {
        list.add(layout->items[i]);
    }
    std::array<hart::Value, hart::kMaxItems> values{};
    // A frame that does not fit the layout is still shown in hex with the codec's message, instead
    // of the error ending the trace.
    try {
        hart::decode(list, frame.data(), {values.data(), list.count}, {frame.command, 0, "trace"});
    } catch (const hart::CodecError& e) {
        out << "   (" << e.what() << ")\n";
        return out.str();
    }
    for (std::size_t i = 0; i < list.count; ++i) {
        const auto& item = list.items[i];
        out << "   "
            << (item.variable == hart::kNoVariable ? std::string("constant")
                                                   : utf8(numbers.name(item.variable)))
            << " = ";
        if (values[i].isText) {
            out << "\"" << values[i].text() << "\"\n";
        } else {
            out << std::setprecision(7) << values[i].number << "\n";
        }
    }
    return out.str();
}

// The variable's definition refuses the value: the reason, or empty.
std::string refusal(substitute::Host& host, const std::u16string& name, const host::Variant& v) {
    // Looks at the computed definition only. Text values, and variables whose type is not a
    // VariableType, pass unchecked.
    auto* var = dynamic_cast<substitute::Variable*>(host.computed(host::kVariableKind, name).get());
    auto* type =
        var != nullptr ? dynamic_cast<substitute::VariableType*>(var->type.get()) : nullptr;
    if (type == nullptr || v.holds<std::u16string>()) {
        return {};
    }
    const double n = v.number();
    // An enumerated type with items accepts only a value equal to one of the item keys. With keys
    // 0, 1 and 2, the value 3 is refused.
    if (type->typeCode == host::kEnumerated && !type->items.empty()) {
        for (const auto& item : type->items) {
            if (item.first == n) {
                return {};
            }
        }
        return "is not one of the values of " + utf8(name);
    }
    // A type with neither bound accepts any number.
    if (type->minValue.empty() && type->maxValue.empty()) {
        return {};
    }
    std::string ranges;
    // The value passes if it lies in any one range. A range with a minimum but no maximum is open
    // upward through HUGE_VAL. Ranges with only a maximum are checked in the next loop. The
    // message lists every range: with min {0: 0}, max {0: 100} and the value 150, it ends "(0 to
    // 100)".
    for (const auto& [range, low] : type->minValue) {
        const auto high = type->maxValue.find(range);
        const double top = high != type->maxValue.end() ? high->second.number() : HUGE_VAL;
        if (n >= low.number() && n <= top) {
            return {};
        }
        ranges += (ranges.empty() ? "" : ", ") + shown(low) + " to " +
                  (high != type->maxValue.end() ? shown(high->second) : "any");
    }
    for (const auto& [range, high] : type->maxValue) {
        if (!type->minValue.contains(range)) {
            if (n <= high.number()) {
                return {};
            }
            ranges += (ranges.empty() ? "" : ", ") + std::string("at most ") + shown(high);
        }
    }
    return "is outside the range of " + utf8(name) + " (" + ranges + ")";
}

} // namespace

// The values CLI11 fills while parsing, which the verb methods read once dispatch runs. It also
// owns the simulator or channel, so that every host opened during one run attaches to the same
// connection.
struct DeviceVerbs::State {
    Options& options;
    CLI::App* identity = nullptr;
    CLI::App* read = nullptr;
    CLI::App* write = nullptr;
    CLI::App* upload = nullptr;
    CLI::App* download = nullptr;
    CLI::App* monitor = nullptr;
    CLI::App* frame = nullptr;
    std::vector<std::string> names;
    std::string file;
    bool csv = false;
    int count = 0;
    double interval = 1.0;
    int polling = 0;
    CLI::Option* pollingOption = nullptr;
    std::string longAddress;
    std::string pskFile;
    std::string pskIdentity;
    bool verbose = false;
    bool forceDeviceSpecific = false;
    bool toOtherDevice = false;
    std::int64_t version = 0; // download --version
    hart::Address target;     // the device the tool talks to, once attached
    int frameCommand = -1;
    int frameTransaction = -1;
    std::unique_ptr<sim::LocalSimulator> simulator;
    std::unique_ptr<hartlink::Channel> channel;

    // Holds a reference to the tool's Options, which must outlive this State.
    explicit State(Options& o) : options(o) {}

    // The device URL with --polling or --long-address folded in, so that one parser decides
    // which device the tool talks to, whichever way it was named.
    [[nodiscard]] hartlink::DeviceUrl resolve(const std::string& url) const {
        // Refuses the key options for a device URL that is not secure, and then copies them into
        // the resolved URL.
        auto resolved = withAddress(url);
        if (!resolved.secure && (!pskFile.empty() || !pskIdentity.empty())) {
            throw UsageError("--psk-file and --psk-identity are for hartips:// and "
                             "hartips+udp:// devices");
        }
        resolved.keyFile = pskFile;
        resolved.identity = pskIdentity;
        return resolved;
    }

    [[nodiscard]] hartlink::DeviceUrl withAddress(const std::string& url) const {
        // pollingOption->count() tells whether --polling was given at all; the field alone can't,
        // since its default 0 is also a valid address. With neither option, the URL is parsed as
        // written.
        const bool byOption = pollingOption->count() > 0 || !longAddress.empty();
        if (!byOption) {
            return hartlink::parseDeviceUrl(url);
        }
        if (hartlink::parseDeviceUrl(url).addressGiven) {
            throw UsageError("give the device's address either in the URL (poll=, long=) or "
                             "with --polling/--long-address, not both");
        }
        const char* join = url.find('?') == std::string::npos ? "?" : "&";
        return hartlink::parseDeviceUrl(
            url + join +
            (longAddress.empty() ? "poll=" + std::to_string(polling) : "long=" + longAddress));
    }

    hartlink::Channel& open(const hartlink::DeviceUrl& url) {
        // A simulated URL uses an in-process simulator; any other transport connects once and
        // reuses that channel on later calls.
        if (url.transport == hartlink::DeviceUrl::Transport::Simulated) {
            if (!simulator) {
                simulator = std::make_unique<sim::LocalSimulator>();
            }
            return simulator->channel;
        }
        if (!channel) {
            channel = hartlink::connect(url);
        }
        return *channel;
    }

    std::unique_ptr<substitute::Host> host() { return openHost(options); }

    [[nodiscard]] bool recording() const {
        return options.trail != nullptr && !options.trail->off();
    }

    // The device's record, kept as seen now. A verb that changes the device needs it, since a
    // change that cannot be recorded is not made; the other verbs go on with a warning.
    std::optional<std::int64_t> recordDevice(substitute::Host& h, bool forChange,
                                             const std::u16string& tag = {}) {
        // With records off, this gives nullopt, which callers take as "no record", not as an
        // error.
        if (!recording()) {
            return std::nullopt;
        }
        try {
            return options.trail->seen(*h.link(), options.deviceUrl, tag);
        } catch (const records::RecordsError& e) {
            // For a verb that changes the device, failing to record ends the verb before any
            // change. Other verbs warn and go on without a record.
            if (forChange) {
                throw notRecorded(e);
            }
            std::cerr << "tessaro-dd: warning: the device was not recorded: " << e.what()
                      << " (--no-records works without the records)\n";
            return std::nullopt;
        }
    }

    static std::runtime_error notRecorded(const std::exception& e) {
        return std::runtime_error(
            "the change cannot be recorded, so it was not made: " + std::string(e.what()) +
            " (--no-records makes changes without records)");
    }

    // Every name is checked first, so an unknown or unreadable variable fails before any traffic
    // with the device.
    int readVerb() {
        auto h = host();
        for (const auto& n : names) {
            const std::u16string name = utf16(n);
            if (!h->item(host::kVariableKind, name)) {
                throw UsageError("no variable named \"" + n + "\"");
            }
            if (h->link()->readRoute(name).command < 0) {
                throw UsageError("no command reads \"" + n + "\"");
            }
        }
        recordDevice(*h, false);
        // One transaction per command (and index): a reply carries every variable it holds.
        std::map<std::pair<std::int16_t, std::int16_t>, substitute::Exchange> reads;
        int status = 0;
        for (const auto& n : names) {
            const std::u16string name = utf16(n);
            const auto route = h->link()->readRoute(name);
            const std::pair key{route.command, route.index.value_or(-1)};
            auto it = reads.find(key);
            if (it == reads.end()) {
                it = reads.emplace(key, h->link()->read(name)).first;
            }
            std::cout << n << " = " << shown(h->value(name));
            report(*h, it->second, status);
        }
        return status;
    }

    // A response that carries no data sets the exit status to 1, but the remaining variables are
    // still read and printed.
    void report(substitute::Host& h, const substitute::Exchange& x, int& status) {
        const auto meaning = substitute::responseMeaning(h, x.command, x.responseCode);
        std::cout << "  (command " << int(x.command) << ", response " << int(x.responseCode) << ": "
                  << utf8(meaning.text) << ")\n";
        if (!meaning.carriesData) {
            status = 1;
        }
    }

    // Works in two passes. First every assignment is parsed and checked, and a bad one stops the
    // verb before anything is sent. Then each value is written in order.
    int writeVerb() {
        auto h = host();
        std::vector<std::pair<std::u16string, host::Variant>> assignments;
        for (const auto& a : names) {
            const auto eq = a.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw UsageError("malformed assignment \"" + a + "\" (expected VAR=VALUE)");
            }
            const std::u16string name = utf16(a.substr(0, eq));
            if (!h->item(host::kVariableKind, name)) {
                throw UsageError("no variable named \"" + a.substr(0, eq) + "\"");
            }
            if (h->link()->writeRoute(name).command < 0) {
                throw UsageError("no command writes \"" + a.substr(0, eq) + "\"");
            }
            // The cache parses the text by the variable's type. The old value is put back
            // afterwards, so the checks leave the cache unchanged until the write pass.
            const host::Variant before = h->value(name);
            try {
                h->setValueText(name, utf16(a.substr(eq + 1)));
            } catch (const host::Error& e) {
                throw UsageError("\"" + a + "\": " + utf8(e.message()));
            }
            if (const auto why = refusal(*h, name, h->value(name)); !why.empty()) {
                throw UsageError(a.substr(eq + 1) + " " + why);
            }
            assignments.emplace_back(name, h->value(name));
            h->setValue(name, before);
        }
        // A change that cannot be recorded stops the verb here, before any write.
        const auto device = recordDevice(*h, true);
        int status = 0;
        for (const auto& [name, value] : assignments) {
            // The value before, as the device holds it now, and the change, before it is made.
            std::optional<std::int64_t> change;
            // With records on, the device's current value is read first. It is kept as "before"
            // only when that read's response carries data.
            if (device) {
                records::Change c;
                const auto now = h->link()->read(name);
                if (substitute::responseMeaning(*h, now.command, now.responseCode).carriesData) {
                    c.before = trailValue(h->value(name));
                }
                c.user = Trail::user();
                c.device = *device;
                c.kind = "write";
                c.variable = utf8(name);
                c.after = trailValue(value);
                c.command = h->link()->writeRoute(name).command;
                // Recorded as pending before the write and finished as done or failed after it. A
                // run that stops in between leaves the record pending.
                c.status = "pending";
                try {
                    change = options.trail->records().begin(c);
                } catch (const records::RecordsError& e) {
                    throw notRecorded(e);
                }
            }
            h->setValue(name, value);
            substitute::Exchange x;
            try {
                x = h->link()->write(name);
            } catch (const std::exception& e) {
                // The change is marked failed with the exception text, and the exception
                // propagates, so later assignments are not written.
                if (change) {
                    options.trail->records().finish(*change, "failed", std::nullopt, std::nullopt,
                                                    e.what());
                }
                throw;
            }
            const bool done =
                substitute::responseMeaning(*h, x.command, x.responseCode).carriesData;
            if (change) {
                options.trail->records().finish(*change, done ? "done" : "failed",
                                                trailValue(h->value(name)), x.responseCode);
            }
            // Shows the value as the host's cache holds it once the write has been answered.
            std::cout << utf8(name) << " = " << shown(h->value(name));
            report(*h, x, status);
        }
        return status;
    }

    int uploadVerb() {
        auto h = host();
        // Progress goes only to a terminal, so redirected stderr does not fill with
        // carriage-return lines.
        const bool terminal = isatty(STDERR_FILENO) != 0;
        const auto data = substitute::upload(*h, [&](std::size_t done, std::size_t total) {
            if (terminal) {
                std::cerr << "\rupload " << done << "/" << total << std::flush;
            }
        });
        if (terminal) {
            std::cerr << "\n";
        }
        const auto doc = dataSetDocument(data);
        const auto missing = data.notRead();
        int status = 0;
        if (file.empty()) {
            std::cout << doc.dump(2) << "\n";
        } else {
            // A data set that cannot be written whole leaves the file as it was.
            try {
                // On failure the message goes to stderr and the verb returns 1 without recording a
                // version.
                writeFileAtomically(file, doc.dump(2) + "\n");
            } catch (const std::runtime_error& e) {
                std::cerr << "tessaro-dd: " << e.what() << "\n";
                return 1;
            }
            // Counts only the values that were read: 120 values with 3 not read prints "117 values
            // written to FILE".
            std::cout << data.values.size() - missing.size() << " values written to " << file
                      << "\n";
        }
        // The device is recorded with the tag from the uploaded identity. If storing the version
        // fails, the status becomes 1, but any file already written stays.
        if (const auto device = recordDevice(*h, false, data.device.tag)) {
            try {
                const auto id =
                    options.trail->records().addVersion(versionOf(*device, "upload", data));
                if (!file.empty()) {
                    std::cout << "kept as version " << id << " in the records\n";
                }
            } catch (const records::RecordsError& e) {
                std::cerr << "tessaro-dd: the data set was not kept in the records: " << e.what()
                          << "\n";
                status = 1;
            }
        }
        if (missing.empty()) {
            return status;
        }
        // The file keeps them, marked as not read, so that a download leaves them alone.
        std::cerr << "tessaro-dd: " << missing.size() << " of " << data.values.size()
                  << " variables could not be read from the device:\n";
        for (const auto* v : missing) {
            std::cerr << "  " << utf8(v->name) << ": " << utf8(v->reason) << "\n";
        }
        return 1;
    }

    // The data-set document to download: the file, or a version from the records.
    nlohmann::json downloadDocument(std::string& source) {
        // --version takes precedence over FILE. source names what was read, for the messages in
        // downloadVerb.
        if (version > 0) {
            source = "version " + std::to_string(version);
            if (options.trail == nullptr || options.trail->off()) {
                throw UsageError("download --version reads the records: not with --no-records");
            }
            const auto v = options.trail->records().version(version);
            if (!v) {
                throw UsageError("the records (" + options.trail->shownUrl() +
                                 ") hold no version " + std::to_string(version));
            }
            // A parse failure throws nlohmann's exception, which downloadVerb reports as a
            // UsageError that names the source.
            return nlohmann::json::parse(v->data);
        }
        if (file.empty()) {
            throw UsageError("download needs a FILE or --version N");
        }
        source = file;
        std::ifstream in(file);
        if (!in) {
            throw UsageError("cannot read " + file);
        }
        return nlohmann::json::parse(in);
    }

    int downloadVerb() {
        auto h = host();
        std::string source;
        substitute::DataSet data;
        try {
            // readDataSet leaves the cache as it found it, so a refused document changes nothing.
            // Each error is prefixed with the source.
            data = readDataSet(*h, downloadDocument(source));
        } catch (const nlohmann::json::exception& e) {
            throw UsageError(source + " is no data set (cut short or not JSON): " + e.what());
        } catch (const UsageError& e) {
            throw UsageError(source.empty() ? e.what() : source + ": " + e.what());
        }
        // Recording starts only after the document has been parsed and before anything is written;
        // if it fails, nothing is written.
        const auto device = recordDevice(*h, true);
        substitute::DownloadOptions how;
        how.toOtherDevice = toOtherDevice;
        substitute::DownloadReport report;
        try {
            report = device ? recordedDownload(*h, data, how, *options.trail, *device, source)
                            : substitute::download(*h, data, how);
        } catch (const substitute::DataSetRefused& e) {
            // When sameType holds for the connected device's identity but the device id differs,
            // the message suggests --to-other-device.
            const auto& connected = h->link()->identity();
            const bool otherOfSameType =
                data.device.sameType(connected) && data.device.deviceId != connected.deviceId;
            std::cerr << "tessaro-dd: " << source << ": " << e.what()
                      << (otherOfSameType ? " (--to-other-device writes it)" : "")
                      << "; nothing was written\n";
            return 1;
        } catch (const records::RecordsError& e) {
            throw notRecorded(e);
        }
        // An aborted download returns 1 with the hook's text, without listing what was written
        // before the stop.
        if (!report.aborted.empty()) {
            std::cout << "download stopped: " << utf8(report.aborted) << "\n";
            return 1;
        }
        std::cout << report.written.size() << " variables written\n";
        for (const auto& r : report.refusals) {
            std::cout << "refused: " << utf8(r.variable) << " (command " << r.command
                      << ", response " << int(r.code) << ": " << utf8(r.text) << ")\n";
        }
        for (const auto& skipped : report.skipped) {
            std::cout << "skipped: " << utf8(skipped.variable) << " (" << utf8(skipped.reason)
                      << ")\n";
        }
        // Any refusal or skipped variable gives status 1, even when the other variables were
        // written.
        return report.refusals.empty() && report.skipped.empty() ? 0 : 1;
    }

    int monitorVerb() {
        auto h = host();
        // Ctrl-C only sets the flag. The loop sees it at its next condition check, so the poll
        // under way finishes and is printed.
        std::signal(SIGINT, onMonitorInterrupt);
        if (csv) {
            std::cout << "time_s,pv,pv_unit,current_mA,percent_range,device_status\n";
        }
        const auto start = std::chrono::steady_clock::now();
        // A count of 0 polls until interrupted.
        for (int i = 0; (count == 0 || i < count) && stopMonitor == 0; ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(interval));
            }
            // Both commands are sent on each poll. The printed values are then read from the
            // cache, and the device status comes from the command 3 exchange.
            const auto x = h->link()->send(3);
            h->link()->send(2);
            const double t =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto pv = h->value(u"measured_parameter").number();
            const auto unit = h->value(u"lin_units").number();
            const auto mA = h->value(u"output_current").number();
            const auto pct = h->value(u"percent_range").number();
            if (csv) {
                // std::fixed applies only to the elapsed time. The readings go back to
                // defaultfloat with seven significant digits.
                std::cout << std::fixed << std::setprecision(3) << t << std::defaultfloat
                          << std::setprecision(7) << "," << pv << "," << static_cast<int>(unit)
                          << "," << mA << "," << pct << "," << int(x.deviceStatus) << std::endl;
            } else {
                std::cout << std::fixed << std::setprecision(3) << "PV " << pv << " (unit "
                          << static_cast<int>(unit) << ")  current " << mA << " mA  " << pct
                          << " %  status 0x" << std::hex << int(x.deviceStatus) << std::dec
                          << std::endl;
            }
        }
        // Puts back the default handler, so a later Ctrl-C ends the program as usual.
        std::signal(SIGINT, SIG_DFL);
        return 0;
    }

    // Runs offline: dispatch calls it before checking for --device. It shows how each item sits in
    // the request and the reply.
    int frameVerb() {
        auto h = openHost(options);
        const substitute::VariableNumbers numbers(*h);
        std::u16string name;
        // Scans every command. If two carry the same number, the one found last is used.
        for (const auto& n : h->names(host::kCommandKind)) {
            auto* c = dynamic_cast<substitute::Command*>(h->computed(host::kCommandKind, n).get());
            if (c != nullptr && c->number == frameCommand) {
                name = n;
            }
        }
        if (name.empty()) {
            throw UsageError("the device description defines no command " +
                             std::to_string(frameCommand));
        }
        if (!h->values().contains(u"variable_array_index")) {
            h->setValue(u"variable_array_index", std::int32_t{1}); // parameter 1: a layout to show
        }
        const auto layout = substitute::computeLayout(*h, name, numbers);
        // Without --transaction this is the standard transaction. A number the command lacks gives
        // null, which becomes a UsageError.
        const hart::TransactionLayout* t =
            frameTransaction < 0 ? &layout.standard()
                                 : layout.transaction(static_cast<std::int16_t>(frameTransaction));
        if (t == nullptr) {
            throw UsageError("command " + std::to_string(frameCommand) + " has no transaction " +
                             std::to_string(frameTransaction));
        }
        std::cout << "command " << frameCommand << " " << utf8(name) << ", transaction "
                  << t->number << "\n";
        substitute::CacheValues cache(*h, numbers);
        for (const auto* part : {"request", "reply"}) {
            // part[2] is 'q' in "request" and 'p' in "reply", which chooses the list.
            const hart::ItemList& list = part[2] == 'q' ? t->request : t->reply;
            std::cout << part << ": " << hart::wireLength(list) << " data bytes\n";
            std::size_t offset = 0;
            std::uint8_t shared = 0;
            // Each item takes itemBytes, but a masked item whose mask does not overlap the masks
            // before it shares the same byte. With masks 0x0F and then 0xF0, both items are at
            // byte 4. An unmasked item resets shared.
            for (const auto& item : list.view()) {
                if (item.mask != 0 && shared != 0 && (shared & item.mask) == 0) {
                    offset -= 1; // shares the byte of the masked item before it
                }
                shared = item.mask != 0 ? static_cast<std::uint8_t>(shared | item.mask) : 0;
                const std::size_t bytes = item.mask != 0 ? 1 : hart::itemBytes(item);
                std::cout << "  byte " << offset
                          << (bytes > 1 ? "-" + std::to_string(offset + bytes - 1) : "") << ": "
                          << (item.encoding == hart::Encoding::Unresolved ? std::string("?")
                              : item.variable == hart::kNoVariable
                                  ? "constant " + std::to_string(item.constant)
                                  : utf8(numbers.name(item.variable)))
                          << " (" << hart::encodingName(item.encoding);
                if (item.encoding == hart::Encoding::PackedAscii) {
                    std::cout << ", " << int(item.size) << " characters";
                }
                if (item.mask != 0) {
                    std::cout << ", mask " << hart::hexByte(item.mask);
                }
                if (item.isIndex) {
                    std::cout << ", index item";
                }
                if (item.isInfo) {
                    std::cout << ", info";
                }
                std::cout << ")\n";
                offset += bytes;
            }
            // The example is encoded from the host's cache values at short address 0. A codec
            // error is shown in its place, and the other part is still printed.
            hart::Frame example;
            example.type = part[2] == 'q' ? hart::FrameType::Request : hart::FrameType::Reply;
            example.command = layout.command;
            example.address = hart::Address::shortForm(0);
            try {
                hart::encodeFrom(list, cache, example, {layout.command, t->number, part});
                std::cout << "  example with the host's default values (polling address 0):\n  "
                          << hart::hex(hart::encode(example, hart::kDefaultPreambles)) << "\n";
            } catch (const hart::CodecError& e) {
                std::cout << "  (no example: " << e.what() << ")\n";
            }
        }
        return 0;
    }

    int identityVerb() {
        auto h = host();
        // For a long address, attach sent no command 0, so one is sent here to fill the identity
        // values. For a polling address, attach has already sent it.
        if (target.isLong) {
            h->link()->send(0);
            std::cout << "device answering command 0 at its long address\n";
        } else {
            std::cout << "device answering command 0 at polling address " << int(target.polling)
                      << "\n";
        }
        const auto& a = h->link()->device();
        for (const char16_t* n :
             {u"manufacturer_id", u"device_type", u"device_id", u"request_preambles",
              u"universal_revision", u"transmitter_revision", u"software_revision",
              u"hardware_revision", u"physical_signaling_code", u"device_flags"}) {
            std::cout << "  " << utf8(n) << ": " << shown(h->value(n)) << "\n";
        }
        std::cout << "  long address: " << hart::hex(a.unique) << "\n";
        // Recorded after printing, and not as a change, so a records failure only warns.
        recordDevice(*h, false);
        return 0;
    }
};

// All options bind to fields of s_, which lives as long as this object. The lambdas capture State
// by reference for the same reason.
DeviceVerbs::DeviceVerbs(Verbs& verbs, Options& options) : s_(std::make_unique<State>(options)) {
    CLI::App& app = verbs.app();
    app.add_option("--device", url_,
                   "Talk to a transmitter: sim, hartip://HOST[:PORT], hartip+udp://HOST[:PORT], "
                   "hartips://HOST[:PORT], hartips+udp://HOST[:PORT], serial:PATH[?rts=1]");
    app.add_option("--psk-file", s_->pskFile,
                   "hartips: the pre-shared key file (IDENTITY HEXKEY lines, mode 0600)");
    app.add_option(
        "--psk-identity", s_->pskIdentity,
        std::string("hartips: the identity to use (from --psk-file, or with the key in ") +
            hartlink::kKeyVariable + ")");
    // Kept so that withAddress can tell whether --polling was given.
    s_->pollingOption =
        app.add_option("--polling", s_->polling,
                       "Polling address of the device (default 0; the same as ?poll=N)")
            ->check(CLI::Range(0, 63));
    app.add_option(
        "--long-address", s_->longAddress,
        "Talk to the device with this unique address (10 hex digits, e.g. "
        "11070A1B2C; the same as ?long=) instead of asking command 0 at the polling address");
    app.add_flag("--verbose", s_->verbose, "Show every HART frame in hex with its fields");
    app.add_flag("--force-device-specific", s_->forceDeviceSpecific,
                 "Send this description's own commands (128 to 253) even to a device of another "
                 "type than the description is made for");
    // The identity verb is registered elsewhere and only found here. identityVerb runs only when
    // --device is also given.
    s_->identity = verbs.find("identity");
    State& s = *s_;
    s.read = verbs.add("read", "Read variables from the device (--device)", [&s](CLI::App& verb) {
        verb.add_option("VAR", s.names, "Variable names")->required();
    });
    s.write = verbs.add("write", "Write variables to the device (--device)", [&s](CLI::App& verb) {
        verb.add_option("ASSIGNMENT", s.names, "VAR=VALUE")->required();
    });
    s.upload =
        verbs.add("upload", "Read the device's whole data set (--device)", [&s](CLI::App& verb) {
            verb.add_option("--out", s.file, "Write the data set to FILE.json");
        });
    s.download = verbs.add("download", "Write a data set to the device, with its hooks (--device)",
                           [&s](CLI::App& verb) {
                               verb.add_option("FILE", s.file, "Data set from upload");
                               verb.add_option("--version", s.version,
                                               "Download this version from the device records");
                               verb.add_flag("--to-other-device", s.toOtherDevice,
                                             "Write a data set uploaded from another device of "
                                             "the same type");
                           });
    s.monitor =
        verbs.add("monitor", "Poll PV, current and status (--device)", [&s](CLI::App& verb) {
            verb.add_flag("--csv", s.csv, "Comma-separated values for plotting");
            verb.add_option("--count", s.count, "Stop after N polls (default: until Ctrl-C)");
            verb.add_option("--interval", s.interval, "Seconds between polls (default 1)");
        });
    s.frame =
        verbs.add("frame", "Request and reply layout of a command (offline)", [&s](CLI::App& verb) {
            verb.add_option("CMD", s.frameCommand, "Command number")->required();
            verb.add_option("--transaction", s.frameTransaction, "Transaction number");
        });

    // Does nothing without --device. The URL is resolved and checked at attach time, so every host
    // the verbs open connects in the same way.
    options.attach = [this](substitute::Host& host) {
        if (url_.empty()) {
            return;
        }
        try {
            const auto url = s_->resolve(url_);
            // Stored as typed, not resolved; recordDevice passes it to the trail.
            s_->options.deviceUrl = url_;
            s_->target = url.address;
            // Attached at short address 0 first; the lines below set the device it actually talks
            // to.
            auto& link = host.attach(s_->open(url), hart::Address::shortForm(0));
            link.forceDeviceSpecific = s_->forceDeviceSpecific;
            if (s_->verbose) {
                link.observer = [&link](const hart::Frame& frame, const hart::ItemList* layout) {
                    std::cerr << fields(frame, layout, link.numbers());
                };
            }
            // A long address is taken as given: no command 0 is sent here.
            if (url.address.isLong) {
                link.setDevice(url.address);
                return;
            }
            // A nonzero response code to command 0 fails the attach, like a link error.
            const auto x = link.identify(url.address.polling);
            if (x.responseCode != 0) {
                throw hartlink::LinkError("command 0 answered with response code " +
                                          std::to_string(x.responseCode));
            }
        } catch (const hartlink::LinkError& e) {
            throw host::Error(host::kFail, utf16(std::string("device: ") + e.what()));
        } catch (const hart::CodecError& e) {
            throw host::Error(host::kFail, utf16(std::string("device: ") + e.what()));
        }
    };
}

DeviceVerbs::~DeviceVerbs() = default;

// Like resolve, but ignores --polling and --long-address, and it copies the key options only into
// a secure URL instead of refusing them.
hartlink::DeviceUrl DeviceVerbs::keyed(const std::string& url) const {
    auto resolved = hartlink::parseDeviceUrl(url);
    if (resolved.secure) {
        resolved.keyFile = s_->pskFile;
        resolved.identity = s_->pskIdentity;
    }
    return resolved;
}

// Gives nullopt when none of these verbs was parsed, or identity was parsed without --device.
// frame is checked first because it needs no device.
std::optional<int> DeviceVerbs::dispatch() {
    if (s_->frame->parsed()) {
        return s_->frameVerb();
    }
    const bool deviceVerb = s_->read->parsed() || s_->write->parsed() || s_->upload->parsed() ||
                            s_->download->parsed() || s_->monitor->parsed();
    if (deviceVerb && url_.empty()) {
        throw UsageError("this verb talks to a transmitter: give --device URL (e.g. --device sim)");
    }
    try {
        if (s_->identity->parsed() && !url_.empty()) {
            return s_->identityVerb();
        }
        if (s_->read->parsed()) {
            return s_->readVerb();
        }
        if (s_->write->parsed()) {
            return s_->writeVerb();
        }
        if (s_->upload->parsed()) {
            return s_->uploadVerb();
        }
        if (s_->download->parsed()) {
            return s_->downloadVerb();
        }
        if (s_->monitor->parsed()) {
            return s_->monitorVerb();
        }
    } catch (const substitute::ForeignDevice& e) {
        std::cerr << "tessaro-dd: device: " << e.what() << " (--force-device-specific sends it)\n";
        return 1;
    } catch (const hartlink::LinkError& e) {
        std::cerr << "tessaro-dd: device: " << e.what() << "\n";
        return 1;
    } catch (const hart::CodecError& e) {
        std::cerr << "tessaro-dd: device: " << e.what() << "\n";
        return 1;
    }
    return std::nullopt;
}

} // namespace tool
