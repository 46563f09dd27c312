#include "substitute/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace substitute {

namespace {
constexpr std::array<std::string_view, 4> kAccess{"call", "get", "let", "set"};
std::uint64_t nextSerial = 0;
// Journals begun in this process; each names objects anew.
std::atomic<std::uint64_t> journalsBegun{0};
std::int64_t live = 0;

// JSON has no token for the non-finite numbers: they are written as the strings "NaN",
// "Infinity" and "-Infinity" (the names JavaScript and Python give them).
template <class F> void appendShortest(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        std::array<char, 64> buf{};
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
        out.append(buf.data(), res.ptr);
    }
}

template <class I> void appendInteger(std::string& out, I value) {
    std::array<char, 16> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}
} // namespace

Tracked::Tracked() : serial_(++nextSerial) {
    ++live;
}
Tracked::~Tracked() {
    --live;
}
std::int64_t liveObjects() {
    return live;
}

namespace {

void appendUnitEscape(std::string& out, unsigned unit) {
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "\\u%04x", unit);
    out += hex.data();
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

bool isPlain(char16_t c) {
    return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\';
}

// Writes the character at text[i], which is not plain, and returns how many units it took.
std::size_t appendEscaped(std::string& out, std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (c < 0x80) {
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                appendUnitEscape(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                            (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
        appendUnitEscape(out, c);
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return 1;
}

} // namespace

// One pass from UTF-16 to escaped UTF-8. A lone UTF-16 surrogate, which UTF-8 cannot carry,
// is written as its JSON escape.
void appendJsonString(std::string& out, std::u16string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Most texts are plain printable ASCII: such a run is narrowed and appended at once.
        std::array<char, 64> run;
        std::size_t length = 0;
        while (i < text.size() && length < run.size() && isPlain(text[i])) {
            run[length++] = static_cast<char>(text[i++]);
        }
        out.append(run.data(), length);
        if (length == 0) {
            i += appendEscaped(out, text, i);
        }
    }
    out += '"';
}

std::string jsonString(std::u16string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

Recorder::Recorder() : journalNumber_(++journalsBegun) {}

void Recorder::enter() {
    if (suspended_ > 0) {
        return;
    }
    if (recording_ && lines_ >= kMaxJournalLines) {
        throw host::Error(host::kFail, u"The journal is full (" +
                                           host::fromUtf8(std::to_string(kMaxJournalLines)) +
                                           u" lines)");
    }
    ++counted_;
    if (failAt_ != 0 && counted_ == failAt_) {
        throw host::Error(host::kFail, u"Injected failure of host call " +
                                           host::fromUtf8(std::to_string(counted_)));
    }
}

void Recorder::startRecording() {
    reset();
    recording_ = true;
}

void Recorder::reset() {
    recording_ = false;
    blocks_.clear();
    line_ = nullptr;
    lineOpen_ = false;
    lines_ = 0;
    journalNumber_ = ++journalsBegun;
    foreign_.clear();
    perClass_.clear();
    seen_.clear();
}

int Recorder::nextNumber(std::string_view cls) {
    auto counter = perClass_.find(cls);
    if (counter == perClass_.end()) {
        counter = perClass_.emplace(std::string(cls), 0).first;
    }
    return ++counter->second;
}

int Recorder::numberOf(const host::Object& obj, const Tracked& tracked) {
    if (tracked.namedIn_ == journalNumber_) {
        return tracked.number_;
    }
    // Named in this journal while another journal last named it: the name stays.
    for (const auto& [journal, number] : tracked.earlier_) {
        if (journal == journalNumber_) {
            return number;
        }
    }
    if (tracked.namedIn_ != 0) {
        tracked.earlier_.emplace_back(tracked.namedIn_, tracked.number_);
    }
    tracked.namedIn_ = journalNumber_;
    tracked.number_ = nextNumber(obj.TypeName());
    const auto digits = std::to_chars(
        tracked.digits_.data(), tracked.digits_.data() + tracked.digits_.size(), tracked.number_);
    tracked.digitCount_ = static_cast<std::uint8_t>(digits.ptr - tracked.digits_.data());
    return tracked.number_;
}

// The journal name of an object, numbered on first sight ("Variable#3").
void Recorder::appendName(std::string& out, const host::Object& obj, const Tracked* tracked) {
    if (tracked != nullptr) {
        out += obj.TypeName();
        out += '#';
        if (tracked->namedIn_ == journalNumber_) {
            out.append(tracked->digits_.data(), tracked->digitCount_);
        } else {
            appendInteger(out, numberOf(obj, *tracked));
        }
        return;
    }
    auto it = foreign_.find(&obj);
    if (it == foreign_.end()) {
        std::string name(obj.TypeName());
        name += '#';
        appendInteger(name, nextNumber(obj.TypeName()));
        seen_.push_back(host::Ref<host::Object>::share(const_cast<host::Object*>(&obj)));
        it = foreign_.emplace(&obj, std::move(name)).first;
    }
    out += it->second;
}

void Recorder::appendObject(std::string& out, const host::Object* obj) {
    out += R"({"obj":")";
    appendName(out, *obj, Tracked::of(*obj));
    out += "\"}";
}

std::string Recorder::render(const host::Variant& v) {
    std::string out;
    renderTo(out, v);
    return out;
}

void Recorder::renderTo(std::string& out, std::u16string_view text) {
    appendJsonString(out, text);
}

void Recorder::renderTo(std::string& out, const host::Variant& v) {
    using K = host::Variant::Kind;
    switch (v.kind()) {
    case K::Empty:
        out += R"({"EMPTY":null})";
        return;
    case K::Null:
        out += R"({"NULL":null})";
        return;
    case K::I2:
        out += R"({"I2":)";
        appendInteger(out, v.as<std::int16_t>());
        break;
    case K::I4:
        out += R"({"I4":)";
        appendInteger(out, v.as<std::int32_t>());
        break;
    case K::UI1:
        out += R"({"UI1":)";
        appendInteger(out, static_cast<unsigned>(v.as<std::uint8_t>()));
        break;
    case K::R4:
        out += R"({"R4":)";
        appendShortest(out, v.as<float>());
        break;
    case K::R8:
        out += R"({"R8":)";
        appendShortest(out, v.as<double>());
        break;
    case K::Bool:
        out += v.as<bool>() ? R"({"BOOL":true)" : R"({"BOOL":false)";
        break;
    case K::String:
        appendJsonString(out, v.as<std::u16string>());
        return;
    case K::Object:
        renderTo(out, v.as<host::Ref<host::Object>>());
        return;
    case K::I4Array: {
        out += R"({"ARRAY":[)";
        const auto& items = v.as<host::ArrayI4>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            renderTo(out, host::Variant(items[i]));
        }
        out += "]";
        break;
    }
    case K::ByRef:
        out += R"({"BYREF":)";
        if (v.as<host::ByRef>().target != nullptr) {
            renderTo(out, *v.as<host::ByRef>().target);
        } else {
            out += "null";
        }
        break;
    }
    out += '}';
}

void Recorder::begin(const host::Object& obj, const Tracked* tracked, std::string_view member,
                     Access access) {
    constexpr std::size_t kBlock = std::size_t{64} * 1024;
    // Most lines are far shorter; a longer one grows its block.
    constexpr std::size_t kLineRoom = std::size_t{4} * 1024;
    if (lineOpen_) {
        // The last line was not finished (its rendering threw): it is dropped.
        line_->resize(lineStart_);
    }
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < kLineRoom) {
        blocks_.emplace_back().reserve(kBlock);
    }
    line_ = &blocks_.back();
    lineStart_ = line_->size();
    lineOpen_ = true;
    std::string& out = *line_;
    out += R"({"obj":")";
    appendName(out, obj, tracked);
    out += R"(","member":")";
    out += member;
    out += R"(","access":")";
    out += kAccess[static_cast<int>(access)];
    out += '"';
}

// JSON strings escape their line breaks, so a newline ends a line.
void Recorder::finish() {
    *line_ += "}\n";
    lineOpen_ = false;
    ++lines_;
}

std::string Recorder::journalText() const {
    std::string text;
    for (const std::string& block : blocks_) {
        text += block;
    }
    return text;
}

std::vector<std::string> Recorder::journal() const {
    std::vector<std::string> lines;
    lines.reserve(lines_);
    for (const std::string& block : blocks_) {
        std::size_t start = 0;
        while (start < block.size()) {
            const std::size_t end = block.find('\n', start);
            lines.emplace_back(block, start, end - start);
            start = end + 1;
        }
    }
    return lines;
}

void Recorder::log(const host::Object& obj, std::string_view member, Access access,
                   const std::vector<host::Variant>& args,
                   const std::optional<host::Variant>& result) {
    if (!recording()) {
        return;
    }
    begin(obj, Tracked::of(obj), member, access);
    if (!args.empty()) {
        *line_ += R"(,"args":[)";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) {
                *line_ += ',';
            }
            renderTo(*line_, args[i]);
        }
        *line_ += "]";
    }
    if (result) {
        *line_ += R"(,"result":)";
        renderTo(*line_, *result);
    }
    finish();
}

} // namespace substitute
