#include "substitute/recorder.h"

#include <array>
#include <charconv>
#include <cmath>

namespace substitute {

namespace {
constexpr std::array<std::string_view, 4> kAccess{"call", "get", "let", "set"};
std::uint64_t nextSerial = 0;
std::int64_t live = 0;

// JSON has no token for the non-finite numbers: they are written as the strings "NaN",
// "Infinity" and "-Infinity" (the names JavaScript and Python give them).
template <class F> std::string shortest(F value) {
    if (std::isnan(value)) {
        return "\"NaN\"";
    }
    if (std::isinf(value)) {
        return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    }
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return {buf.data(), res.ptr};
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
void appendEscaped(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                std::array<char, 8> hex{};
                std::snprintf(hex.data(), hex.size(), "\\u%04x", c);
                out += hex.data();
            } else {
                out += c;
            }
        }
    }
}

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xE000;
}
bool startsPair(std::u16string_view text, std::size_t at) {
    return text[at] < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
           text[at + 1] < 0xE000;
}
} // namespace

// A lone UTF-16 surrogate, which UTF-8 cannot carry, is written as its JSON escape; the rest
// of the text is UTF-8.
std::string jsonString(std::u16string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && (!isSurrogate(text[end]) || startsPair(text, end))) {
            end += isSurrogate(text[end]) ? 2 : 1;
        }
        appendEscaped(out, host::toUtf8(text.substr(i, end - i)));
        if (end < text.size()) {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\u%04x", static_cast<unsigned>(text[end]));
            out += hex.data();
            ++end;
        }
        i = end;
    }
    return out + "\"";
}

void Recorder::enter() {
    if (suspended_ > 0) {
        return;
    }
    if (recording_ && journal_.size() >= kMaxJournalLines) {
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
    journal_.clear();
    names_.clear();
    foreign_.clear();
    perClass_.clear();
    seen_.clear();
}

std::string Recorder::objectName(const host::Object* obj) {
    const auto* tracked = dynamic_cast<const Tracked*>(obj);
    if (tracked != nullptr) {
        if (auto it = names_.find(tracked->serial()); it != names_.end()) {
            return it->second;
        }
    } else if (auto it = foreign_.find(obj); it != foreign_.end()) {
        return it->second;
    }
    const std::string cls(obj->TypeName());
    std::string name = cls + "#" + std::to_string(++perClass_[cls]);
    if (tracked != nullptr) {
        names_.emplace(tracked->serial(), name);
    } else {
        foreign_.emplace(obj, name);
        seen_.emplace_back(const_cast<host::Object*>(obj));
    }
    return name;
}

std::string Recorder::render(const host::Variant& v) {
    using K = host::Variant::Kind;
    switch (v.kind()) {
    case K::Empty:
        return R"({"EMPTY":null})";
    case K::Null:
        return R"({"NULL":null})";
    case K::I2:
        return R"({"I2":)" + std::to_string(v.as<std::int16_t>()) + "}";
    case K::I4:
        return R"({"I4":)" + std::to_string(v.as<std::int32_t>()) + "}";
    case K::UI1:
        return R"({"UI1":)" + std::to_string(v.as<std::uint8_t>()) + "}";
    case K::R4:
        return R"({"R4":)" + shortest(v.as<float>()) + "}";
    case K::R8:
        return R"({"R8":)" + shortest(v.as<double>()) + "}";
    case K::Bool:
        return std::string(R"({"BOOL":)") + (v.as<bool>() ? "true" : "false") + "}";
    case K::String:
        return jsonString(v.as<std::u16string>());
    case K::Object: {
        const auto& obj = v.as<host::Ref<host::Object>>();
        return obj ? R"({"obj":")" + objectName(obj.get()) + "\"}" : "null";
    }
    case K::I4Array: {
        std::string out = R"({"ARRAY":[)";
        const auto& items = v.as<host::ArrayI4>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += render(host::Variant(items[i]));
        }
        return out + "]}";
    }
    case K::ByRef:
        return R"({"BYREF":)" +
               (v.as<host::ByRef>().target ? render(*v.as<host::ByRef>().target) : "null") + "}";
    }
    return "null";
}

void Recorder::log(const host::Object& obj, std::string_view member, Access access,
                   const std::vector<host::Variant>& args,
                   const std::optional<host::Variant>& result) {
    if (!recording_ || suspended_ > 0) {
        return;
    }
    std::string line = R"({"obj":")" + objectName(&obj) + R"(","member":")" + std::string(member) +
                       R"(","access":")" + std::string(kAccess[static_cast<int>(access)]) + "\"";
    if (!args.empty()) {
        line += R"(,"args":[)";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) {
                line += ',';
            }
            line += render(args[i]);
        }
        line += "]";
    }
    if (result) {
        line += R"(,"result":)" + render(*result);
    }
    journal_.push_back(line + "}");
}

} // namespace substitute
