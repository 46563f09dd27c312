/*
 * Moves a device's data set between the device and the host. upload takes every variable the link
 * can read that is neither local nor a reply status byte, reads each (command, index) group once,
 * stops asking after a transport failure, runs the post-upload hook and builds one DataValue per
 * name with its outcome. download refuses a data set made for another device type, description or
 * device, seeds the host cache, runs the init and pre-download hooks, writes each eligible
 * variable (once per unindexed command) and runs the post-download hook after the writes, also
 * when a write throws.
 */
#include "substitute/dataset.h"

#include <map>
#include <set>

#include "substitute/host.h"
#include "substitute/live_link.h"
#include "substitute/responses.h"
#include "text/localized_text.h"

namespace substitute {

namespace {

// Class and handling codes looked up in a variable's flag sets, and the value of
// __QMX__abort_process that lets a download go on.
constexpr std::int32_t kLocalClass = 12;
constexpr std::int32_t kDynamicClass = 9;
constexpr std::int32_t kWriteHandling = 0;
constexpr std::int32_t kContinue = 0;
// A name added to every upload after the post-upload hook; its outcome is borrowed from
// instr_and_softw_no.
constexpr std::u16string_view kDataSetVersion = u"instr_and_softw_no_ENUM";

// Not part of the data set: the status bytes every reply carries.
const std::set<std::u16string> kNotData = {u"response_code", u"device_status", u"comm_status"};
// Written by the download hooks themselves.
const std::set<std::u16string> kHookOwned = {u"security_locking"};

Variable* variable(Host& host, const std::u16string& name) {
    return dynamic_cast<Variable*>(host.computed(host::kVariableKind, name).get());
}

// A code the set holds as false counts the same as a missing code or a missing class set.
bool hasClass(const Variable& v, std::int32_t code) {
    const auto* classes = v.classes.get();
    if (classes == nullptr) {
        return false;
    }
    const auto it = classes->flags.find(code);
    return it != classes->flags.end() && it->second;
}

std::u16string number(std::int64_t n) {
    return host::fromUtf8(std::to_string(n));
}

// How the read of one command (and index) went, for every variable it carries.
struct ReadOutcome {
    // Stays NotRead unless the answer's response code carries data for that command; code and
    // reason then say why.
    Origin origin = Origin::NotRead;
    std::int16_t command = -1;
    std::uint8_t code = 0;
    std::u16string reason;
};

} // namespace

std::vector<const DataValue*> DataSet::notRead() const {
    std::vector<const DataValue*> out;
    for (const auto& v : values) {
        if (v.origin == Origin::NotRead) {
            out.push_back(&v);
        }
    }
    return out;
}

DataSet upload(Host& host, const Progress& progress) {
    LiveLink& link = *host.link();
    DataSet data;
    data.device = link.identity();
    std::vector<std::u16string> names;
    // A variable with no read route (command below zero) is never named in the data set at all,
    // not even as not read.
    for (const auto& name : host.names(host::kVariableKind)) {
        const Variable* v = variable(host, name);
        if (v != nullptr && !hasClass(*v, kLocalClass) && !kNotData.contains(name) &&
            link.readRoute(name).command >= 0) {
            names.push_back(name);
        }
    }
    // A command without an index carries all its variables at once: one read each.
    std::map<std::pair<std::int16_t, std::int16_t>, ReadOutcome> reads;
    // Points at entries of reads: std::map never moves its entries when others are inserted, so
    // these pointers stay valid while the loop adds groups.
    std::map<std::u16string, const ReadOutcome*> outcomeOf;
    std::u16string linkFailure;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto route = link.readRoute(names[i]);
        // Without an index the key's second part is -1, so every variable of, say, command 9
        // without index shares key (9, -1) and one read, while command 9 with index 3 reads
        // separately as (9, 3).
        const std::pair key{route.command, route.index.value_or(-1)};
        auto it = reads.find(key);
        if (it == reads.end()) {
            ReadOutcome o;
            o.command = route.command;
            if (!linkFailure.empty()) {
                o.reason = u"not asked after the link failed: " + linkFailure;
            } else {
                try {
                    const Exchange x = link.read(names[i]);
                    o.code = x.responseCode;
                    // Whether the answer carries data is decided by responseMeaning for this
                    // command and code, not by the code being zero.
                    const ResponseMeaning meaning = responseMeaning(host, x.command, o.code);
                    if (meaning.carriesData) {
                        o.origin = Origin::Device;
                    } else {
                        o.reason = u"command " + number(x.command) + u" answered with response " +
                                   number(o.code) + u": " + meaning.text;
                    }
                } catch (const ForeignDevice& e) {
                    o.reason = host::fromUtf8(e.what());
                } catch (const hartlink::LinkError& e) {
                    o.reason = host::fromUtf8(e.what());
                    linkFailure = o.reason; // the next reads would fail the same way, slowly
                } catch (const hart::CodecError& e) {
                    o.reason = host::fromUtf8(e.what());
                }
            }
            it = reads.emplace(key, std::move(o)).first;
        }
        outcomeOf[names[i]] = &it->second;
        // Progress counts names, so it also advances for names served by an earlier read of their
        // group.
        if (progress) {
            progress(i + 1, names.size());
        }
    }
    // The upload hook names the software version the data set is made for, from the software
    // number read above; the download hooks compare it with the device they write to.
    host.runMethod(u"__QMX__post_upload");
    names.emplace_back(kDataSetVersion);
    // operator[] yields null when instr_and_softw_no was not among the read names; the reason then
    // carries no read failure.
    const ReadOutcome* software = outcomeOf[u"instr_and_softw_no"];
    ReadOutcome derived;
    derived.reason = u"made from instr_and_softw_no, which was not read" +
                     (software != nullptr ? u": " + software->reason : std::u16string());
    // The version takes the software number's origin, command and code only when that number came
    // from the device.
    outcomeOf[std::u16string(kDataSetVersion)] =
        software != nullptr && software->origin == Origin::Device ? software : &derived;
    for (const auto& name : names) {
        const ReadOutcome& o = *outcomeOf.at(name);
        DataValue v;
        v.name = name;
        v.origin = o.origin;
        v.command = o.command;
        v.responseCode = o.code;
        v.reason = o.reason;
        if (o.origin == Origin::Device) {
            // The value is taken from the host cache after the post-upload hook, and only for
            // values the device delivered.
            v.value = host.value(name);
        }
        if (name == u"tag" && v.value.holds<std::u16string>()) {
            data.device.tag = v.value.as<std::u16string>();
        }
        data.values.push_back(std::move(v));
    }
    return data;
}

DownloadReport download(Host& host, const DataSet& data, const DownloadOptions& options) {
    LiveLink& link = *host.link();
    // All three checks run before the cache or the device is touched, so a refused data set writes
    // nothing.
    const DeviceIdentity described = describedDevice();
    if (!data.description.sameType(described)) {
        throw DataSetRefused("the data set was made with the description for " +
                             describe(data.description) + ", not with this one (" +
                             describe(described) + ")");
    }
    const DeviceIdentity& device = link.identity();
    if (!data.device.sameType(device)) {
        throw DataSetRefused("the data set was made for " + describe(data.device) +
                             "; the device is " + describe(device));
    }
    if (data.device.deviceId != device.deviceId && !options.toOtherDevice) {
        throw DataSetRefused("the data set was uploaded from another device (" +
                             describe(data.device) + "); the device is " + describe(device) +
                             ": writing it to another device must be asked for");
    }
    DownloadReport report;
    // Only what came from a device or from a person goes into the cache: a command that writes
    // several variables reads the others from the device first.
    for (const auto& v : data.values) {
        if (v.origin != Origin::NotRead) {
            host.setValue(v.name, v.value);
        }
    }
    const auto stopped = [&] {
        // The hooks report a stop by setting __QMX__abort_process to a nonzero code; its
        // enumeration item's description, in the host language, becomes the report text, and a
        // code with no item, for example 3, gives Download aborted (3).
        const auto code = static_cast<std::int32_t>(host.value(u"__QMX__abort_process").number());
        if (code == kContinue) {
            return false;
        }
        auto* v = variable(host, u"__QMX__abort_process");
        auto* type = v != nullptr ? dynamic_cast<VariableType*>(v->type.get()) : nullptr;
        for (const auto& [n, item] : type != nullptr ? type->items : decltype(type->items){}) {
            if (n == code) {
                report.aborted = std::u16string(
                    text::pick(static_cast<EnumItem*>(item.get())->description, host.language));
            }
        }
        if (report.aborted.empty()) {
            report.aborted = u"Download aborted (" + host::fromUtf8(std::to_string(code)) + u")";
        }
        return true;
    };
    // Reset before the hooks run so an abort code left from an earlier run cannot stop this
    // download; a stop after either hook returns before any write and without the post-download
    // hook.
    host.setValue(u"__QMX__abort_process", std::int32_t{kContinue});
    host.runMethod(u"__QMX__init_download");
    if (stopped()) {
        return report;
    }
    host.runMethod(u"__QMX__pre_download");
    if (stopped()) {
        return report;
    }
    std::set<std::int16_t> sent;
    for (const auto& entry : data.values) {
        const std::u16string& name = entry.name;
        const Variable* v = variable(host, name);
        // Hook-owned, dynamic and local variables are never written, and no entry goes to the
        // report for them.
        if (v == nullptr || kHookOwned.contains(name) || hasClass(*v, kDynamicClass) ||
            hasClass(*v, kLocalClass)) {
            continue;
        }
        const auto handling = v->handling.find(kWriteHandling);
        const auto route = link.writeRoute(name);
        // No handling set is the language's default, read and write.
        const bool writable =
            v->handling.empty() || (handling != v->handling.end() && handling->second);
        if (!writable || route.command < 0) {
            continue;
        }
        // Reported as skipped only after the writability checks, so a variable that could not be
        // written anyway is never listed.
        if (entry.origin == Origin::NotRead) {
            report.skipped.push_back(
                {name, entry.reason.empty() ? u"not read from the device" : entry.reason});
            continue;
        }
        // The first read variable of an unindexed command writes them all, from the values seeded
        // into the cache above; its read siblings then appear neither in written nor in refusals.
        if (!route.index && sent.contains(route.command)) {
            continue;
        }
        if (options.beforeWrite) {
            try {
                options.beforeWrite(entry, route.command);
            } catch (const std::exception& e) {
                report.aborted =
                    u"stopped before writing " + name + u": " + host::fromUtf8(e.what());
                break;
            }
        }
        sent.insert(route.command);
        host.setValue(name, entry.value); // a reply of an earlier write may have changed the cache
        Exchange x;
        try {
            x = link.write(name);
        } catch (...) {
            // The pre-download hook unlocked the device: the post-download hook locks it again
            // (as far as the link still carries it) before the failure goes on.
            try {
                host.runMethod(u"__QMX__post_download");
            } catch (const std::exception&) {
                // the failure that matters is the write's
            }
            // Rethrows the write's own exception, whatever its type, once the hook has run or
            // failed.
            throw;
        }
        const ResponseMeaning meaning = responseMeaning(host, route.command, x.responseCode);
        if (meaning.carriesData) {
            report.written.push_back(name);
        } else {
            report.refusals.push_back({name, route.command, x.responseCode, meaning.text});
        }
        if (options.afterWrite) {
            try {
                options.afterWrite(entry, x, meaning.carriesData);
            } catch (const std::exception& e) {
                report.aborted =
                    u"stopped after writing " + name + u": " + host::fromUtf8(e.what());
                break;
            }
        }
    }
    host.runMethod(u"__QMX__post_download");
    return report;
}

} // namespace substitute
