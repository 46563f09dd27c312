// Writes from the edit controls and the data set moves of the device browser.
#include "browser.h"

#include "browser_state.h"
#include "dataset_json.h"
#include "describe.h"
#include "edge.h"
#include "session.h"
#include "substitute/dataset.h"
#include "substitute/live_link.h"
#include "substitute/method_context.h"
#include "substitute/responses.h"
#include "trail.h"
#include "values.h"

namespace tool {

namespace sub = substitute;
using namespace detail;

void DeviceBrowser::keepRecords(Trail* trail) {
    // A trail that is switched off counts as none, so recordWrite then records nothing.
    s_->trail = trail != nullptr && !trail->off() ? trail : nullptr;
}

// Records a write before it is sent; nothing without records. Throws what the records throw.
std::optional<std::int64_t> DeviceBrowser::recordWrite(substitute::Host& host,
                                                       const std::u16string& name,
                                                       const substitute::Host::ValueCache& before) {
    // Nothing is recorded without a device link, since there is no device to record against.
    if (s_->trail == nullptr || host.link() == nullptr) {
        return std::nullopt;
    }
    // The device record is looked up on the first recorded write and reused for every later one.
    if (!s_->deviceRecord) {
        s_->deviceRecord = s_->trail->seen(*host.link(), s_->source);
    }
    records::Change c;
    c.user = Trail::user();
    c.device = *s_->deviceRecord;
    c.kind = "write";
    c.variable = utf8(name);
    // A variable absent from the snapshot leaves `before` unset in the record.
    if (const auto it = before.find(name); it != before.end()) {
        c.before = trailValue(it->second);
    }
    // The host already holds the new value here, because write() sets it before sending.
    c.after = trailValue(host.value(name));
    c.command = host.link()->writeRoute(name).command;
    c.status = "pending";
    return s_->trail->records().begin(c);
}

void DeviceBrowser::finishWrite(std::optional<std::int64_t> change, std::optional<int> response,
                                bool done, const std::string& why) {
    // Without a record there is nothing to close.
    if (!change) {
        return;
    }
    // A failure to close the record must not turn a write the device took into an API error.
    try {
        s_->trail->records().finish(*change, done ? "done" : "failed", std::nullopt, response, why);
    } catch (const std::exception&) {
        // The write was made and is recorded as pending: its outcome stays unknown there.
    }
}

Json DeviceBrowser::write(const std::string& name, const std::string& valueText,
                          const std::string& language) {
    {
        // Writes are refused with 409 while a method run is active; the run lock is released
        // before the host lock is taken.
        const std::lock_guard run(s_->run.mutex);
        if (s_->run.running) {
            throw ApiError(409, "a method is running: values are written after it ends");
        }
    }
    const std::lock_guard lock(s_->hostMutex);
    auto& host = *s_->host;
    // The language is set on the shared host for the messages and texts of this call.
    host.language = utf16(language);
    const std::u16string variableName = utf16(name);
    auto* v = variableOrThrow(host, name);
    if (!writable(*v)) {
        throw ApiError(403, name + " is read-only");
    }
    auto* type = as<sub::VariableType>(v->type);
    std::optional<host::Variant> value;
    // Dates are parsed by the host's text setter, not by checkValue. The parsed value is kept, and
    // the old one is restored at once. The variable changes only below, after the pre-edit actions
    // have run.
    if (type != nullptr && type->typeCode == host::kDate) {
        if (!isCalendarDate(valueText)) {
            throw ApiError(400, quotedExcerpt(valueText) +
                                    " is not a date (YYYY-MM-DD, a day of the years 1900 to 2155)");
        }
        const host::Variant before = host.value(variableName);
        try {
            host.setValueText(variableName, utf16(valueText));
        } catch (const host::Error& e) {
            throw ApiError(400, quotedExcerpt(valueText) +
                                    " is not a date (YYYY-MM-DD): " + utf8(e.message()));
        }
        value = host.value(variableName);
        host.setValue(variableName, before);
    } else {
        // For other types, checked.rule names the rule a refused text broke.
        const CheckedValue checked = checkValue(host, variableName, valueText, ValueUse::entered);
        if (!checked.value) {
            throw ApiError(400, quotedExcerpt(valueText) + " is not " + checked.rule);
        }
        value = checked.value;
    }
    Json messages = Json::array();
    s_->runActions(v->preEditActions, messages);
    // The snapshot is taken after the pre-edit actions, so values they change are not counted as
    // changed by the edit.
    const auto before = host.values();
    host.setValue(variableName, *value);
    // The variable is recomputed because the new value can change which post-edit actions it has.
    v = computeVariable(host, variableName);
    s_->runActions(v->postEditActions, messages);

    Json writes = Json::array();
    Json reads = Json::object();
    // Without a link the value stays in the host only. Nothing is written or read again.
    if (auto* link = host.link(); link != nullptr) {
        // The edited variable first, then every device variable an action changed with it.
        std::vector<std::u16string> changed{variableName};
        // A variable counts as changed when it is new to the values or its described value
        // differs.
        for (const auto& [n, after] : host.values()) {
            const auto it = before.find(n);
            if (n != variableName &&
                (it == before.end() || describeValue(it->second) != describeValue(after))) {
                changed.push_back(n);
            }
        }
        std::vector<std::u16string> written;
        for (const auto& n : changed) {
            auto* cv = computeVariable(host, n);
            // Unknown, local, read-only and routeless variables are skipped without an entry in
            // `writes`.
            if (cv == nullptr || hasClass(*cv, kLocalClass) || !writable(*cv) ||
                link->writeRoute(n).command < 0) {
                continue;
            }
            Json w{
                {"variable", utf8(n)}
            };
            std::optional<std::int64_t> change;
            try {
                // If the write cannot be recorded, it is not sent at all.
                change = recordWrite(host, n, before);
            } catch (const std::exception& e) {
                w["accepted"] = false;
                w["text"] = std::string("not written: the change cannot be recorded: ") + e.what();
                writes.push_back(w);
                continue;
            }
            try {
                const auto x = link->write(n);
                const auto meaning = sub::responseMeaning(host, x.command, x.responseCode);
                // The record is closed as done only when the response carries data. Only such
                // writes are listed in `written` and run their post-write actions.
                finishWrite(change, x.responseCode, meaning.carriesData, {});
                w["command"] = x.command;
                w["code"] = x.responseCode;
                w["text"] = utf8(meaning.text);
                w["accepted"] = meaning.carriesData;
                if (meaning.carriesData) {
                    written.push_back(n);
                    s_->runActions(computeVariable(host, n)->postWriteActions, messages);
                }
            } catch (const host::Error& e) {
                w["accepted"] = false;
                w["text"] = "not written: " + utf8(e.message());
                finishWrite(change, std::nullopt, false, utf8(e.message()));
            } catch (const std::runtime_error& e) {
                w["accepted"] = false;
                w["text"] = std::string("not written: ") + e.what();
                finishWrite(change, std::nullopt, false, e.what());
            }
            writes.push_back(w);
        }
        // Refresh relations: what a written variable's change makes the host read again.
        std::vector<std::u16string> again;
        // Any relation with a written variable among its watch items queues its update items, each
        // name once. Example: written {a}, one relation watches {a, b} and updates {c, d}, another
        // watches {a} and updates {d, e}; again becomes c, d, e.
        for (const auto& r : host.relationList()->items) {
            auto* ref = as<sub::ItemRef>(r);
            if (ref == nullptr || ref->kind != host::kRefreshRelationKind) {
                continue;
            }
            auto* rel =
                as<sub::RefreshRelation>(host.computed(host::kRefreshRelationKind, ref->name));
            auto* watch = rel != nullptr ? as<sub::ItemRefList>(rel->watchItems) : nullptr;
            auto* update = rel != nullptr ? as<sub::ItemRefList>(rel->updateItems) : nullptr;
            if (watch == nullptr || update == nullptr) {
                continue;
            }
            const bool watched =
                std::any_of(watch->items.begin(), watch->items.end(), [&](auto& w) {
                    auto* wr = as<sub::ItemRef>(w);
                    return wr != nullptr &&
                           std::find(written.begin(), written.end(), wr->name) != written.end();
                });
            if (!watched) {
                continue;
            }
            for (const auto& u : update->items) {
                if (auto* ur = as<sub::ItemRef>(u);
                    ur != nullptr &&
                    std::find(again.begin(), again.end(), ur->name) == again.end()) {
                    again.emplace_back(ur->name);
                }
            }
        }
        // Read failures land in `reads`, which is returned as refreshErrors.
        readFromDevice(*s_, again, reads, messages);
    }
    // The variable is recomputed after the writes and refresh reads, so the entry shows the final
    // state.
    v = computeVariable(host, variableName);
    Json result = variableEntry(*s_, *v, variableName, language);
    return {
        {"variable",      result                },
        {"writes",        writes                },
        {"refreshErrors", reads                 },
        {"messages",      messages              },
        {"live",          host.link() != nullptr}
    };
}

// Returns the device's data set as a document. It gives 409 while a method runs or without a
// device, and 502 for a device failure.
Json DeviceBrowser::upload() {
    {
        const std::lock_guard run(s_->run.mutex);
        if (s_->run.running) {
            throw ApiError(409, "a method is running");
        }
    }
    const std::lock_guard lock(s_->hostMutex);
    if (!live()) {
        throw ApiError(409, "no device attached: start serve with --device to upload");
    }
    try {
        return dataSetDocument(substitute::upload(*s_->host));
    } catch (const std::runtime_error& e) {
        throw ApiError(502, std::string("device: ") + e.what());
    }
}

Json DeviceBrowser::download(const nlohmann::json& document, const std::string& language,
                             bool toOtherDevice) {
    {
        const std::lock_guard run(s_->run.mutex);
        if (s_->run.running) {
            throw ApiError(409, "a method is running");
        }
    }
    const std::lock_guard lock(s_->hostMutex);
    if (!live()) {
        throw ApiError(409, "no device attached: start serve with --device to download");
    }
    s_->host->language = utf16(language);
    substitute::DataSet data;
    try {
        // A malformed document is refused with 400 before the device is contacted.
        data = readDataSet(*s_->host, document);
    } catch (const UsageError& e) {
        throw ApiError(400, e.what());
    }
    try {
        substitute::DownloadOptions how;
        how.toOtherDevice = toOtherDevice;
        return downloadReport(substitute::download(*s_->host, data, how));
    } catch (const substitute::DataSetRefused& e) {
        // A refused data set is reported as 409 with nothing written. It is caught ahead of the
        // general device failures, which give 502.
        throw ApiError(409, std::string(e.what()) + "; nothing was written");
    } catch (const std::runtime_error& e) {
        throw ApiError(502, std::string("device: ") + e.what());
    }
}

} // namespace tool
