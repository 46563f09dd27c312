#include "substitute/dataset.h"

#include <set>

#include "substitute/host.h"
#include "substitute/live_link.h"
#include "text/localized_text.h"

namespace substitute {

namespace {

constexpr std::int32_t kLocalClass = 12;
constexpr std::int32_t kDynamicClass = 9;
constexpr std::int32_t kWriteHandling = 0;
constexpr std::int32_t kContinue = 0;
constexpr std::u16string_view kDataSetVersion = u"instr_and_softw_no_ENUM";

// Not part of the data set: the status bytes every reply carries.
const std::set<std::u16string> kNotData = {u"response_code", u"device_status", u"comm_status"};
// Written by the download hooks themselves.
const std::set<std::u16string> kHookOwned = {u"security_locking"};

Variable* variable(Host& host, const std::u16string& name) {
    return dynamic_cast<Variable*>(host.computed(host::kVariableKind, name).get());
}

bool hasClass(const Variable& v, std::int32_t code) {
    const auto* classes = v.classes.get();
    if (classes == nullptr) {
        return false;
    }
    const auto it = classes->flags.find(code);
    return it != classes->flags.end() && it->second;
}

bool accepted(std::uint8_t code) {
    return code == 0 || code == 8 || code == 14; // success and the warnings that keep the data
}

} // namespace

std::u16string responseText(Host& host, std::int16_t command, std::uint8_t code) {
    for (const auto& name : host.names(host::kCommandKind)) {
        auto* cmd = dynamic_cast<Command*>(host.computed(host::kCommandKind, name).get());
        if (cmd == nullptr || cmd->number != command) {
            continue;
        }
        auto* list = dynamic_cast<ResponseCodeList*>(cmd->responseCodes.get());
        for (const auto& rc : list != nullptr ? list->items : decltype(list->items){}) {
            auto* c = static_cast<ResponseCode*>(rc.get());
            if (c->value == code) {
                return std::u16string(text::pick(c->description, host.language));
            }
        }
    }
    return u"Response code " + host::fromUtf8(std::to_string(code));
}

DataSet upload(Host& host, const Progress& progress) {
    LiveLink& link = *host.link();
    std::vector<std::u16string> names;
    for (const auto& name : host.names(host::kVariableKind)) {
        const Variable* v = variable(host, name);
        if (v != nullptr && !hasClass(*v, kLocalClass) && !kNotData.contains(name) &&
            link.readRoute(name).command >= 0) {
            names.push_back(name);
        }
    }
    std::set<std::int16_t> sent; // a command without an index carries all its variables at once
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto route = link.readRoute(names[i]);
        if (route.index || !sent.contains(route.command)) {
            link.read(names[i]);
            sent.insert(route.command);
        }
        if (progress) {
            progress(i + 1, names.size());
        }
    }
    // The upload hook names the software version the data set is made for; the download
    // hooks compare it with the device they write to.
    host.runMethod(u"__QMX__post_upload");
    names.emplace_back(kDataSetVersion);
    DataSet data;
    for (const auto& name : names) {
        data.emplace_back(name, host.value(name));
    }
    return data;
}

DownloadReport download(Host& host, const DataSet& data) {
    LiveLink& link = *host.link();
    DownloadReport report;
    for (const auto& [name, value] : data) {
        host.setValue(name, value);
    }
    const auto stopped = [&] {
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
    for (const auto& [name, value] : data) {
        const Variable* v = variable(host, name);
        if (v == nullptr || kHookOwned.contains(name) || hasClass(*v, kDynamicClass) ||
            hasClass(*v, kLocalClass)) {
            continue;
        }
        const auto handling = v->handling.find(kWriteHandling);
        const auto route = link.writeRoute(name);
        // No handling set is the language's default, read and write.
        const bool writable =
            v->handling.empty() || (handling != v->handling.end() && handling->second);
        if (!writable || route.command < 0 || (!route.index && sent.contains(route.command))) {
            continue;
        }
        sent.insert(route.command);
        host.setValue(name, value); // a reply of an earlier write may have changed the cache
        const Exchange x = link.write(name);
        if (accepted(x.responseCode)) {
            report.written.push_back(name);
        } else {
            report.refusals.push_back({name, route.command, x.responseCode,
                                       responseText(host, route.command, x.responseCode)});
        }
    }
    host.runMethod(u"__QMX__post_download");
    return report;
}

} // namespace substitute
