/*
 * Builds the JSON documents of a device browser's pages (identity, menu tree, menu page, variable
 * description, values and status) from a substitute host that can be linked to a device or
 * offline. Every page method except the constructor and live() locks hostMutex before it touches
 * the shared host, so two pages never drive it at once. Device reads go through readFromDevice,
 * which sends each command only as often as needed and then runs the variable's post-read actions
 * with QuietPerson answering their prompts. The constructor reads on connect before it builds
 * unitOf, and keeps connectNotes for identity to show.
 */
#include "browser.h"

#include <array>
#include <chrono>
#include <set>

#include "browser_state.h"
#include "component/kernel_information.h"
#include "dataset_json.h"
#include "describe.h"
#include "edge.h"
#include "png.h"
#include "print.h"
#include "session.h"
#include "substitute/dataset.h"
#include "substitute/live_link.h"
#include "substitute/method_context.h"
#include "substitute/responses.h"
#include "tree.h"
#include "values.h"

namespace tool {

namespace sub = substitute;

namespace detail {

// The status classes of the device description language, by number.
constexpr std::array<std::string_view, 16> kStatusClasses{"HARDWARE",
                                                          "SOFTWARE",
                                                          "PROCESS",
                                                          "MODE",
                                                          "DATA",
                                                          "MISC",
                                                          "EVENT",
                                                          "STATE",
                                                          "SELF_CORRECTING",
                                                          "CORRECTABLE",
                                                          "UNCORRECTABLE",
                                                          "SUMMARY",
                                                          "DETAIL",
                                                          "MORE",
                                                          "COMM_ERROR",
                                                          "IGNORE_IN_TEMPORARY_MASTER"};

// The status bytes the page shows, in the order a device manager lists them.
constexpr std::array<std::u16string_view, 4> kStatusVariables{
    u"device_status", u"xmtr_specific_status_0", u"xmtr_specific_status_1",
    u"xmtr_specific_status_2"};

// A code missing from the set and a code present but false both count as unset.
bool flagSet(const sub::FlagSet& flags, std::int32_t code) {
    const auto it = flags.find(code);
    return it != flags.end() && it->second;
}

// A variable with no class set has no class.
bool hasClass(const sub::Variable& v, std::int32_t code) {
    return v.classes && flagSet(v.classes->flags, code);
}

// Labels, helps and descriptions in the chosen language section, everywhere in a document.
void localize(Json& doc, const std::string& language) {
    // Recurses through objects and arrays; only string values under the keys label, help and
    // description are replaced, while non-string values under those keys are searched further.
    if (doc.is_object()) {
        for (auto& [key, value] : doc.items()) {
            if (value.is_string() && (key == "label" || key == "help" || key == "description")) {
                value = localized(value.get<std::string>(), language);
            } else {
                localize(value, language);
            }
        }
    } else if (doc.is_array()) {
        for (auto& value : doc) {
            localize(value, language);
        }
    }
}

// Converts the stored UTF-16 text to UTF-8 and then keeps only the section for `language`.
std::string text(std::u16string_view localizedText, const std::string& language) {
    return localized(utf8(localizedText), language);
}

} // namespace detail

using namespace detail;

// ---- the person behind variable actions ----

namespace {

// Answers a method's operator calls with no one at the screen: each prompt goes into `messages`,
// acknowledgements are accepted, and selections and value entries are declined.
class QuietPerson final : public sub::Operator {
  public:
    QuietPerson(Json& messages, const std::atomic<bool>& stopping)
        : messages_(messages), stopping_(stopping) {}
    bool acknowledge(const std::u16string& prompt) override {
        messages_.push_back(utf8(prompt));
        return true;
    }
    bool select(const std::u16string& prompt, const std::vector<std::u16string>& /*options*/,
                std::int32_t& choice) override {
        messages_.push_back(utf8(prompt));
        // -1 marks that no option was chosen, together with the false return.
        choice = -1;
        return false;
    }
    bool enterValue(const std::u16string& prompt, double& /*value*/) override {
        messages_.push_back(utf8(prompt));
        return false;
    }
    void delay(std::int32_t seconds, const std::u16string& prompt) override {
        messages_.push_back(utf8(prompt));
        // Waits in steps of 100 ms, so 3 seconds gives 30 steps; it ends early once `stopping` is
        // set, and zero or negative seconds do not wait.
        for (int i = 0; i < seconds * 10 && !stopping_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void responseStatus(std::int16_t command, std::uint8_t code,
                        const std::u16string& textShown) override {
        messages_.push_back("command " + std::to_string(command) + ", response " +
                            std::to_string(code) + ": " + utf8(textShown));
    }
    void sent(std::int16_t /*command*/, std::optional<std::int16_t> /*transaction*/,
              std::uint8_t /*code*/) override {}
    // Lets a running method see a shutdown through the same flag that shortens delays.
    bool abortRequested() override { return stopping_; }

  private:
    Json& messages_;
    const std::atomic<bool>& stopping_;
};

} // namespace

// Runs each method the list names, in order, with QuietPerson as the script's person; entries that
// are not item references are skipped, and a list that is not an ItemList does nothing.
void DeviceBrowser::State::runActions(const host::Ref<host::ItemList>& list, Json& messages) {
    auto* l = as<sub::ItemList>(list);
    if (l == nullptr) {
        return;
    }
    QuietPerson person(messages, stopping);
    sub::Operator* before = host->script().person;
    // `person` lives on this stack frame, so the previous person is put back on both the normal
    // and the exception path; otherwise the host would keep a pointer to a destroyed object.
    host->script().person = &person;
    try {
        for (const auto& r : l->items) {
            if (auto* ref = as<sub::ItemRef>(r)) {
                host->runMethod(std::u16string(ref->name));
            }
        }
    } catch (...) {
        host->script().person = before;
        throw;
    }
    host->script().person = before;
}

// ---- pages ----

namespace detail {

// Turns a name the host cannot compute into a 404 ApiError.
sub::Variable* variableOrThrow(sub::Host& host, const std::string& name) {
    auto* v = computeVariable(host, utf16(name));
    if (v == nullptr) {
        throw ApiError(404, "no variable named " + quotedExcerpt(name));
    }
    return v;
}

// Gives one object per range index found in either bound map, in ascending index order because of
// the std::set. A side without a bound is left out: min {0: 0, 1: 10} with max {1: 20} gives
// [{"min":0},{"min":10,"max":20}].
Json ranges(const sub::VariableType& t) {
    Json out = Json::array();
    std::set<std::int32_t> indexes;
    for (const auto* bounds : {&t.minValue, &t.maxValue}) {
        for (const auto& [index, bound] : *bounds) {
            indexes.insert(index);
        }
    }
    for (const std::int32_t r : indexes) {
        Json range = Json::object();
        if (const auto it = t.minValue.find(r); it != t.minValue.end()) {
            range["min"] = it->second.number();
        }
        if (const auto it = t.maxValue.find(r); it != t.maxValue.end()) {
            range["max"] = it->second.number();
        }
        out.push_back(range);
    }
    return out;
}

// Codes not listed here, including the -1 used when a type has no code, give "unknown".
const char* typeKind(std::int32_t code) {
    switch (code) {
    case host::kFloat:
        return "float";
    case host::kUnsignedInteger:
        return "unsigned";
    case host::kEnumerated:
        return "enumerated";
    case host::kBitEnumerated:
        return "bits";
    case host::kIndex:
        return "index";
    case host::kPackedAscii:
        return "text";
    case host::kDate:
        return "date";
    default:
        return "unknown";
    }
}

// Only codes from 0 to 15 have a name in kStatusClasses; any other code and any flag that is off
// is dropped.
Json statusClasses(const sub::BitEnumItem& bit) {
    Json out = Json::array();
    if (auto* s = as<sub::StatusClassSet>(bit.statusClasses)) {
        for (const auto& [code, on] : s->flags) {
            if (on && code >= 0 && static_cast<std::size_t>(code) < kStatusClasses.size()) {
                out.push_back(kStatusClasses[static_cast<std::size_t>(code)]);
            }
        }
    }
    return out;
}

// What an edit control needs to know of a variable's type.
Json editDefinition(const sub::Variable& v, const std::string& language) {
    Json d = Json::object();
    auto* t = as<sub::VariableType>(v.type);
    // Without a VariableType the control only learns that the type is unknown.
    if (t == nullptr) {
        d["type"] = "unknown";
        return d;
    }
    d["type"] = typeKind(t->typeCode.value_or(-1));
    if (t->size) {
        d["size"] = *t->size;
    }
    if (t->displayFormat) {
        d["displayFormat"] = utf8(*t->displayFormat);
    }
    if (t->editFormat) {
        d["editFormat"] = utf8(*t->editFormat);
    }
    d["ranges"] = ranges(*t);
    if (!t->items.empty()) {
        Json items = Json::array();
        for (const auto& [value, item] : t->items) {
            // An item that is not an EnumItem keeps its value but gets empty text.
            auto* e = as<sub::EnumItem>(item);
            items.push_back({
                {"value",                             value         },
                { "text", e != nullptr ? text(e->description, language) : ""}
            });
        }
        d["enumeration"] = items;
    }
    if (!t->bits.empty()) {
        Json bits = Json::array();
        for (const auto& [mask, item] : t->bits) {
            auto* b = as<sub::BitEnumItem>(item);
            bits.push_back({
                {"mask", mask                              },
                {"text", b != nullptr ? text(b->description, language) : ""},
                {"classes",      b != nullptr ? statusClasses(*b) : Json::array()                               }
            });
        }
        d["bits"] = bits;
    }
    // Valid indexes are listed only when the type holds an IndexList.
    if (auto* l = as<sub::IndexList>(t->validIndexes)) {
        Json valid = Json::array();
        for (const auto& value : l->values) {
            valid.push_back(value.number());
        }
        d["validIndexes"] = valid;
    }
    return d;
}

// A non-empty constant unit wins. Otherwise the unit is the formatted value of the variable that
// unitOf maps this name to, computed first so that its current value is shown. With neither, the
// unit is empty.
std::string unitText(State& s, const sub::Variable& v, const std::u16string& name,
                     const std::string& language) {
    if (v.constantUnit && !v.constantUnit->empty()) {
        return text(*v.constantUnit, language);
    }
    const auto it = s.unitOf.find(name);
    if (it == s.unitOf.end()) {
        return {};
    }
    computeVariable(*s.host, it->second);
    return utf8(sub::formatValue(*s.host, it->second));
}

bool isCalendarDate(const std::string& textValue) {
    // Only the shape YYYY-MM-DD passes this first check.
    if (textValue.size() != 10 || textValue[4] != '-' || textValue[7] != '-') {
        return false;
    }
    const auto year = parseInteger(textValue.substr(0, 4));
    const auto month = parseInteger(textValue.substr(5, 2));
    const auto day = parseInteger(textValue.substr(8, 2));
    // Years outside 1900 to 2155 are refused before the calendar is consulted.
    if (!year || !month || !day || *year < 1900 || *year > 2155) {
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // ok() rejects month 13 and days a month does not have, such as the 31st of a 30-day month.
    return date.ok();
}

// A handling set that has read but not write gives a read-only variable.
bool writable(const sub::Variable& v) {
    // No handling set is the language's default: read and write.
    return v.handling.empty() || flagSet(v.handling, host::kWriteHandling);
}

Json variableEntry(State& s, sub::Variable& v, const std::u16string& name,
                   const std::string& language) {
    Json e = Json::object();
    e["kind"] = "variable";
    e["name"] = utf8(name);
    e["label"] = labelOf(*s.host, host::kVariableKind, name, language);
    e["value"] = describeValue(s.host->value(name));
    e["text"] = utf8(sub::formatValue(*s.host, name));
    if (v.constantUnit && !v.constantUnit->empty()) {
        // formatValue shows the constant unit with the value; the page shows it apart.
        std::string unit = " ";
        unit += text(*v.constantUnit, language);
        // With the text "12.5 bar" and the constant unit "bar", the suffix " bar" is removed and
        // "12.5" is left; a text that does not end with it is kept as it stands.
        std::string shown = e["text"];
        if (shown.ends_with(unit)) {
            e["text"] = shown.substr(0, shown.size() - unit.size());
        }
    }
    // May come from another variable through unitOf rather than from the constant unit.
    e["unit"] = unitText(s, v, name, language);
    e["help"] = v.help ? text(*v.help, language) : "";
    e["valid"] = v.validity;
    e["writable"] = writable(v);
    e["dynamic"] = hasClass(v, kDynamicClass);
    e["local"] = hasClass(v, kLocalClass);
    e["definition"] = editDefinition(v, language);
    return e;
}

// Does nothing without a link, that is, offline. Names that cannot be computed, and local
// variables, are never read. Failures are recorded under the variable's name in `errors`.
void readFromDevice(State& s, const std::vector<std::u16string>& names, Json& errors,
                    Json& messages) {
    auto* link = s.host->link();
    if (link == nullptr) {
        return;
    }
    std::set<std::int16_t> sent;
    for (const auto& name : names) {
        auto* v = computeVariable(*s.host, name);
        if (v == nullptr || hasClass(*v, kLocalClass)) {
            continue;
        }
        const auto route = link->readRoute(name);
        // A negative command means there is no read route. A command without an index is sent at
        // most once per call, so later names routed to it are skipped; indexed routes are sent for
        // each name.
        if (route.command < 0 || (!route.index && sent.contains(route.command))) {
            continue;
        }
        try {
            const auto x = link->read(name);
            // The command is marked as sent only after read returns. A thrown read leaves it open
            // for later names, but a response without data still marks it.
            if (!route.index) {
                sent.insert(route.command);
            }
            if (const auto meaning = sub::responseMeaning(*s.host, x.command, x.responseCode);
                !meaning.carriesData) {
                errors[utf8(name)] = "command " + std::to_string(x.command) + ", response " +
                                     std::to_string(x.responseCode) + ": " + utf8(meaning.text);
                continue;
            }
        } catch (const host::Error& e) {
            errors[utf8(name)] = "not read: " + utf8(e.message());
            continue;
        } catch (const std::runtime_error& e) {
            errors[utf8(name)] = std::string("not read: ") + e.what();
            continue;
        }
        // Post-read actions run only after a response that carries data.
        s.runActions(v->postReadActions, messages);
    }
}

// A variable that cannot be computed yields only its name. Otherwise each bit is tested against
// the value as an unsigned 32-bit number: value 5 gives set for mask 4 and unset for mask 2.
Json statusByte(State& s, const std::u16string& name, const std::string& language) {
    auto* v = computeVariable(*s.host, name);
    Json g = Json::object();
    g["name"] = utf8(name);
    if (v == nullptr) {
        return g;
    }
    g["label"] = labelOf(*s.host, host::kVariableKind, name, language);
    const auto value = static_cast<std::uint32_t>(s.host->value(name).number());
    g["value"] = value;
    Json bits = Json::array();
    if (auto* t = as<sub::VariableType>(v->type)) {
        for (const auto& [mask, item] : t->bits) {
            auto* b = as<sub::BitEnumItem>(item);
            bits.push_back({
                {"mask", mask                                           },
                {"set",  (value & static_cast<std::uint32_t>(mask)) != 0},
                {"text", b != nullptr ? text(b->description,              language) : ""},
                {"classes",      b != nullptr ? statusClasses(*b) : Json::array()                                            }
            });
        }
    }
    g["bits"] = bits;
    return g;
}

// Walks depth first over submenu references only; other items are ignored, and so are menus the
// host does not have.
void collectMenus(sub::Host& host, const std::u16string& menu, const std::string& language,
                  std::set<std::u16string>& path, Json& node) {
    node["name"] = utf8(menu);
    node["label"] = labelOf(host, host::kMenuKind, menu, language);
    Json children = Json::array();
    auto* m = as<sub::Menu>(host.compute(host::kMenuKind, menu));
    auto* items = m != nullptr ? as<sub::MenuItemList>(m->items) : nullptr;
    for (const auto& i : items != nullptr ? items->items : decltype(items->items){}) {
        auto* entry = as<sub::MenuItem>(i);
        auto* ref = entry != nullptr ? as<sub::ItemRef>(entry->ref) : nullptr;
        if (ref == nullptr || ref->kind != host::kMenuKind) {
            continue;
        }
        const std::u16string name(ref->name);
        // `path` holds the menus on the current branch, so a menu that includes one of its
        // ancestors is not followed again. The same menu may still appear under separate branches.
        if (path.contains(name) || !host.item(host::kMenuKind, name)) {
            continue;
        }
        path.insert(name);
        Json child;
        collectMenus(host, name, language, path, child);
        children.push_back(child);
        path.erase(name);
    }
    node["children"] = children;
}

} // namespace detail

using namespace detail;

namespace {

// The device variables the definitions' conditions read: the firmware number (its post-read
// action sets instr_and_softw_no_ENUM, the other number the firmware conditions compare) and the
// simulation switch.
constexpr std::array<std::u16string_view, 2> kConditionInputs{u"instr_and_softw_no", u"switch_sim"};
// Compared with the value of __QMX__RefreshOnConnect after it has been computed.
constexpr std::int32_t kRefreshDataSet = 1; // __QMX__RefreshOnConnect: load all data on connect

// What a host reads when it connects: the whole data set when __QMX__RefreshOnConnect asks for
// it (its default), and in any case what the conditions read, so that every page shows the
// entries and choices of this device from the start, whichever page is opened first. What could
// not be read is said in `notes`.
void readOnConnect(State& s, Json& notes) {
    auto& host = *s.host;
    // Computed first so that the value checked next is the variable's own value.
    computeVariable(host, u"__QMX__RefreshOnConnect");
    if (static_cast<std::int32_t>(host.value(u"__QMX__RefreshOnConnect").number()) ==
        kRefreshDataSet) {
        // A failed upload is recorded in `notes`, not thrown, so the condition inputs below are
        // still read.
        try {
            const auto data = sub::upload(host);
            for (const auto* value : data.notRead()) {
                notes.push_back("not read at connect: " + utf8(value->name) + " (" +
                                utf8(value->reason) + ")");
            }
        } catch (const std::runtime_error& e) {
            notes.push_back(std::string("the data set was not read at connect: ") + e.what());
        }
    }
    Json errors = Json::object();
    Json messages = Json::array();
    std::vector<std::u16string> names(kConditionInputs.begin(), kConditionInputs.end());
    readFromDevice(s, names, errors, messages);
    // Each failure becomes "NAME REASON", with the reason as readFromDevice worded it.
    for (const auto& [name, why] : errors.items()) {
        notes.push_back(name + " " + why.get<std::string>());
    }
}

} // namespace

DeviceBrowser::DeviceBrowser(std::unique_ptr<substitute::Host> host, std::string source)
    : s_(std::make_unique<State>()) {
    s_->host = std::move(host);
    s_->source = std::move(source);
    // Only a live host reads on connect; what went wrong is kept for the identity page.
    if (s_->live()) {
        readOnConnect(*s_, s_->connectNotes);
    }
    s_->unitOf = unitVariables(*s_->host);
}

bool DeviceBrowser::live() const {
    return s_->live();
}

// Icons become PNG data URLs. The kernel information is gathered before the lock, and only the
// host access below is locked.
Json DeviceBrowser::identity(const std::string& language) {
    const component::KernelInformation info;
    const auto png = [](const component::Picture& p) {
        const auto bytes = encodePng(p);
        return "data:image/png;base64," +
               base64({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    };
    Json j{
        {"deviceName",                   text(info.DeviceName(),             language)},
        {"manufacturer",                              text(info.ManufacturerName(),                                                   language)},
        {"description",                     text(info.DeviceDescription(),     language)},
        {"version",utf8(info.GetLocalVersion()) },
        {"serverName",                      utf8(info.ServerName())                                               },
        {"manufacturerIcon",                   png(info.ManufacturerIcon())        },
        {"deviceIcon",             png(info.DeviceIcon())},
        {"live",                   live()                  },
        {"source",                         s_->source.empty() ? "offline" : s_->source                                  }
    };
    const std::lock_guard lock(s_->hostMutex);
    if (auto* link = s_->host->link()) {
        j["longAddress"] = hart::hex(link->device().unique);
        try {
            // A failed tag read is reported in the document, and the page is still returned.
            link->read(u"tag"); // the header shows the device's tag
        } catch (const std::runtime_error& e) {
            j["error"] = std::string("tag not read: ") + e.what();
        }
    }
    if (!s_->connectNotes.empty()) {
        j["connect"] = s_->connectNotes;
    }
    // These come from the host's current values, whether or not the tag read succeeded.
    for (const char16_t* n : {u"tag", u"device_id", u"software_revision"}) {
        j[utf8(n)] = describeValue(s_->host->value(n));
    }
    return j;
}

Json DeviceBrowser::tree(const std::string& language) {
    const std::lock_guard lock(s_->hostMutex);
    Json j = Json::object();
    Json roots = Json::array();
    for (const char16_t* root : {u"root_menu", u"offline_root_menu"}) {
        // Seeding `path` with the root keeps a root that lists itself from being expanded again.
        std::set<std::u16string> path{root};
        Json node;
        collectMenus(*s_->host, root, language, path, node);
        roots.push_back(node);
    }
    j["roots"] = roots;
    j["start"] = live() ? "root_menu" : "offline_root_menu";
    // The standard menu entries the identity offers that are menus of this component.
    const component::KernelInformation info;
    Json standard = Json::array();
    // Each of the 12 ids is kept only when its name is not empty, not already listed, and a menu
    // of this host.
    for (std::int32_t id = 1; id <= 12; ++id) {
        const std::u16string name = info.StdMenuEntry(id);
        const bool listed = std::any_of(standard.begin(), standard.end(),
                                        [&](const Json& m) { return m["name"] == utf8(name); });
        if (!name.empty() && !listed && s_->host->item(host::kMenuKind, name)) {
            standard.push_back({
                {"name", utf8(name)},
                { "label", labelOf(*s_->host, host::kMenuKind, name, language)}
            });
        }
    }
    j["standard"] = standard;
    return j;
}

Json DeviceBrowser::menu(const std::string& name, const std::string& language, bool read) {
    const std::lock_guard lock(s_->hostMutex);
    auto& host = *s_->host;
    // The host's language is set before computing, so menu conditions see the page's language.
    host.language = utf16(language);
    const std::u16string menuName = utf16(name);
    if (!host.item(host::kMenuKind, menuName)) {
        throw ApiError(404, "no menu named " + quotedExcerpt(name));
    }
    // Errors the host records during this call are reported as diagnostics; earlier ones are
    // skipped.
    const std::size_t diagnosticsBefore = host.errors().size();
    auto* m = as<sub::Menu>(host.compute(host::kMenuKind, menuName));
    auto* items = m != nullptr ? as<sub::MenuItemList>(m->items) : nullptr;
    Json errors = Json::object();
    Json messages = Json::array();
    // Only variables the menu refers to directly are read.
    if (read && items != nullptr) {
        std::vector<std::u16string> names;
        for (const auto& i : items->items) {
            auto* entry = as<sub::MenuItem>(i);
            auto* ref = entry != nullptr ? as<sub::ItemRef>(entry->ref) : nullptr;
            if (ref != nullptr && ref->kind == host::kVariableKind) {
                names.emplace_back(ref->name);
            }
        }
        readFromDevice(*s_, names, errors, messages);
        // A value just read may change the menu's conditions.
        m = as<sub::Menu>(host.compute(host::kMenuKind, menuName));
        items = m != nullptr ? as<sub::MenuItemList>(m->items) : nullptr;
    }
    Json entries = Json::array();
    for (const auto& i : items != nullptr ? items->items : decltype(items->items){}) {
        auto* entry = as<sub::MenuItem>(i);
        auto* ref = entry != nullptr ? as<sub::ItemRef>(entry->ref) : nullptr;
        Json e;
        // A missing reference and a name the host does not have both show up as "unresolved".
        if (ref == nullptr || !host.item(static_cast<host::ItemKind>(ref->kind), ref->name)) {
            e = Json::object();
            e["kind"] = "unresolved";
        } else if (ref->kind == host::kVariableKind) {
            auto* v = computeVariable(host, ref->name);
            e = variableEntry(*s_, *v, std::u16string(ref->name), language);
            // Read errors are attached to the entry of the variable they belong to.
            if (errors.contains(utf8(ref->name))) {
                e["error"] = errors[utf8(ref->name)];
            }
        } else {
            e = Json::object();
            e["kind"] = ref->kind == host::kMenuKind ? "menu" : "method";
            e["name"] = utf8(ref->name);
            e["label"] = labelOf(host, ref->kind, ref->name, language);
        }
        // Comes from the menu item's qualifier and is separate from the variable's own `writable`.
        e["readOnly"] = entry != nullptr && flagSet(entry->qualifiers, host::kReadOnlyQualifier);
        entries.push_back(e);
    }
    Json diagnostics = Json::array();
    for (std::size_t i = diagnosticsBefore; i < host.errors().size(); ++i) {
        diagnostics.push_back(utf8(host.errors()[i]));
    }
    return {
        {"name",     name        },
        {"label",    labelOf(host, host::kMenuKind, menuName, language)},
        {"entries",  entries    },
        {"messages",  messages     },
        {"diagnostics", diagnostics   }
    };
}

Json DeviceBrowser::variable(const std::string& name, const std::string& language) {
    const std::lock_guard lock(s_->hostMutex);
    if (!s_->host->item(host::kVariableKind, utf16(name))) {
        throw ApiError(404, "no variable named " + quotedExcerpt(name));
    }
    // describeItem gives every language section; localize keeps only the requested one.
    Json doc = describeItem(*s_->host, host::kVariableKind, utf16(name));
    localize(doc, language);
    return doc;
}

Json DeviceBrowser::values(const std::vector<std::string>& names, const std::string& language,
                           bool read) {
    const std::lock_guard lock(s_->hostMutex);
    s_->host->language = utf16(language);
    std::vector<std::u16string> list;
    // Every name is checked before anything is read, so an unknown name throws a 404 and no device
    // traffic happens.
    for (const auto& n : names) {
        if (!s_->host->item(host::kVariableKind, utf16(n))) {
            throw ApiError(404, "no variable named " + quotedExcerpt(n));
        }
        list.push_back(utf16(n));
    }
    Json errors = Json::object();
    Json messages = Json::array();
    if (read) {
        readFromDevice(*s_, list, errors, messages);
    }
    Json out = Json::object();
    for (const auto& name : list) {
        auto* v = computeVariable(*s_->host, name);
        Json e = variableEntry(*s_, *v, name, language);
        if (errors.contains(utf8(name))) {
            e["error"] = errors[utf8(name)];
        }
        out[utf8(name)] = e;
    }
    return {
        {"values",   out     },
        {"messages", messages}
    };
}

Json DeviceBrowser::status(const std::string& language) {
    const std::lock_guard lock(s_->hostMutex);
    auto& host = *s_->host;
    Json j = Json::object();
    j["live"] = live();
    if (auto* link = host.link()) {
        try {
            // With a read route for xmtr_specific_status_0 that variable is read; otherwise
            // command 0 is sent. A failure is reported as "error" and the groups are still built.
            const auto route = link->readRoute(u"xmtr_specific_status_0");
            if (route.command >= 0) {
                link->read(u"xmtr_specific_status_0");
            } else {
                link->send(0);
            }
        } catch (const std::runtime_error& e) {
            j["error"] = std::string("not read: ") + e.what();
        }
    }
    Json groups = Json::array();
    // The groups show the host's current values in kStatusVariables order.
    for (const auto name : kStatusVariables) {
        groups.push_back(statusByte(*s_, std::u16string(name), language));
    }
    j["groups"] = groups;
    return j;
}

} // namespace tool
