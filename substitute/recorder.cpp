#include "substitute/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace substitute {

namespace {
std::uint64_t nextSerial = 0;
// Journals begun in this process; each names objects anew.
std::atomic<std::uint64_t> journalsBegun{0};
std::int64_t live = 0;

// Room for any number to_chars writes (the shortest float or double, an integer).
constexpr std::size_t kNumberRoom = 64;

// JSON has no token for the non-finite numbers: they are written as the strings "NaN",
// "Infinity" and "-Infinity" (the names JavaScript and Python give them).
template <class F> char* writeShortest(char* out, F value) {
    if (std::isnan(value)) {
        constexpr std::string_view text = "\"NaN\"";
        return std::copy(text.begin(), text.end(), out);
    }
    if (std::isinf(value)) {
        const std::string_view text = value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return std::copy(text.begin(), text.end(), out);
    }
    return std::to_chars(out, out + kNumberRoom, value).ptr;
}

template <class I> char* writeInteger(char* out, I value) {
    return std::to_chars(out, out + kNumberRoom, value).ptr;
}
} // namespace

// ---- object memory ----

namespace {

// Blocks of up to kLargestPooled bytes, by size in steps of kStep; at most kMostKept bytes wait
// on one thread, the rest go back to the allocator.
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kMostKept = std::size_t{16} * 1024 * 1024;

// Under the address sanitizer every object comes from the allocator and goes back to it, so
// that a use after release is still caught: a block waiting on a free list would hide it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// The free blocks of each size, as a stack of their addresses: taking one reads the stack's top,
// not the block, whose memory has mostly left the caches since it was freed (the object's
// constructor then writes it without waiting for it).
struct FreeLists {
    std::array<std::vector<void*>, kLargestPooled / kStep> blocks;
    std::size_t kept = 0;
    ~FreeLists();
};

// Set when the thread's lists are gone (a static object released late at exit).
thread_local bool listsGone = false;
thread_local FreeLists lists;

FreeLists::~FreeLists() {
    for (std::vector<void*>& list : blocks) {
        for (void* block : list) {
            ::operator delete(block);
        }
    }
    listsGone = true;
}

std::size_t listOf(std::size_t size) {
    return (std::max<std::size_t>(size, 1) - 1) / kStep;
}

} // namespace

void* Tracked::operator new(std::size_t size) {
    if (kPooled && size <= kLargestPooled && !listsGone) {
        const std::size_t list = listOf(size);
        std::vector<void*>& free = lists.blocks[list];
        if (!free.empty()) {
            void* const block = free.back();
            free.pop_back();
            lists.kept -= (list + 1) * kStep;
            return block;
        }
        return ::operator new((list + 1) * kStep);
    }
    return ::operator new(size);
}

void Tracked::operator delete(void* block, std::size_t size) noexcept {
    if (kPooled && size <= kLargestPooled && !listsGone && lists.kept < kMostKept) {
        const std::size_t list = listOf(size);
        try {
            lists.blocks[list].push_back(block);
        } catch (const std::bad_alloc&) {
            ::operator delete(block);
            return;
        }
        lists.kept += (list + 1) * kStep;
        return;
    }
    ::operator delete(block);
}

Tracked::Tracked() : serial_(++nextSerial) {
    ++live;
}
Tracked::~Tracked() {
    --live;
}
std::int64_t liveObjects() {
    return live;
}

// ---- JSON strings ----

namespace {

// The longest a UTF-16 unit becomes: "\u001f".
constexpr std::size_t kMostPerUnit = 6;

char* writeUnitEscape(char* out, unsigned unit) {
    constexpr std::string_view hex = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = hex[(unit >> shift) & 0xF];
    }
    return out;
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

// Whether the four UTF-16 units packed in `w` are all plain, tested at once: every unit below
// 0x80, then, with no unit above 0x7F, adding to the units sets each one's 0x80 bit exactly
// when it reaches the bound, without carrying into the next unit.
bool allPlain(std::uint64_t w) {
    constexpr std::uint64_t lanes = 0x0001000100010001;
    constexpr std::uint64_t top = 0x80 * lanes;
    if ((w & (0xFF80 * lanes)) != 0) {
        return false;
    }
    const bool printable = ((w + 0x60 * lanes) & top) == top;                  // each at least 0x20
    const bool noDelete = ((w + lanes) & top) == 0;                            // none is 0x7F
    const bool noQuote = (((w ^ (0x22 * lanes)) + 0x7F * lanes) & top) == top; // none is '"'
    const bool noBackslash = (((w ^ (0x5C * lanes)) + 0x7F * lanes) & top) == top;
    return printable && noDelete && noQuote && noBackslash;
}

// Writes the character at text[i], which is not plain, and returns how many units it took.
std::size_t writeEscaped(char*& out, std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (c < 0x80) {
        switch (c) {
        case u'"':
            *out++ = '\\';
            *out++ = '"';
            break;
        case u'\\':
            *out++ = '\\';
            *out++ = '\\';
            break;
        case u'\n':
            *out++ = '\\';
            *out++ = 'n';
            break;
        case u'\r':
            *out++ = '\\';
            *out++ = 'r';
            break;
        case u'\t':
            *out++ = '\\';
            *out++ = 't';
            break;
        default:
            if (c < 0x20) {
                out = writeUnitEscape(out, c);
            } else {
                *out++ = static_cast<char>(c);
            }
        }
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                            (static_cast<char32_t>(text[i + 1]) - 0xDC00);
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
        out = writeUnitEscape(out, c);
    } else {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return 1;
}

// One pass from UTF-16 to escaped UTF-8 into room for kMostPerUnit bytes per unit and two
// quotes; returns the end. A lone UTF-16 surrogate, which UTF-8 cannot carry, is written as its
// JSON escape. Most texts are plain printable ASCII: they are tested four units at a time and
// narrowed.
char* writeJsonString(char* out, std::u16string_view text) {
    *out++ = '"';
    const char16_t* in = text.data();
    std::size_t i = 0;
    while (i < text.size()) {
        while (i + 4 <= text.size()) {
            std::uint64_t w = 0;
            std::memcpy(&w, in + i, sizeof w);
            if (!allPlain(w)) {
                break;
            }
            for (std::size_t k = 0; k < 4; ++k) {
                out[k] = static_cast<char>(in[i + k]);
            }
            out += 4;
            i += 4;
        }
        while (i < text.size() && isPlain(in[i])) {
            *out++ = static_cast<char>(in[i++]);
        }
        if (i < text.size()) {
            i += writeEscaped(out, text, i);
        }
    }
    *out++ = '"';
    return out;
}

} // namespace

void appendJsonString(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.resize(start + text.size() * kMostPerUnit + 2);
    char* end = writeJsonString(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string jsonString(std::u16string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

// ---- counting ----

Recorder::Recorder() : journalNumber_(++journalsBegun) {}

void Recorder::journalFull() const {
    throw host::Error(host::kFail, u"The journal is full (" +
                                       host::fromUtf8(std::to_string(kMaxJournalLines)) +
                                       u" lines)");
}

void Recorder::injectFailure() const {
    throw host::Error(host::kFail,
                      u"Injected failure of host call " + host::fromUtf8(std::to_string(counted_)));
}

void Recorder::startRecording() {
    reset();
    recording_ = true;
}

void Recorder::reset() {
    recording_ = false;
    text_ = Text{};
    lines_ = 0;
    journalNumber_ = ++journalsBegun;
    foreign_.clear();
    perClass_.clear();
    seen_.clear();
}

// ---- the journal's text ----

namespace {

// Journal blocks of the usual size kept on this thread for the next journal, at most
// kMostKeptBlocks of them.
constexpr std::size_t kBlock = std::size_t{64} * 1024;
constexpr std::size_t kMostKeptBlocks = 64;

struct SpareBlocks {
    std::vector<char*> blocks;
    ~SpareBlocks();
};
thread_local bool sparesGone = false;
thread_local SpareBlocks spares;

SpareBlocks::~SpareBlocks() {
    for (char* block : blocks) {
        delete[] block;
    }
    sparesGone = true;
}

} // namespace

std::unique_ptr<char[], Recorder::BlockRelease> Recorder::newBlock(std::size_t capacity) {
    if (kPooled && capacity == kBlock && !sparesGone && !spares.blocks.empty()) {
        char* const block = spares.blocks.back();
        spares.blocks.pop_back();
        return {block, BlockRelease{capacity}};
    }
    return {new char[capacity], BlockRelease{capacity}};
}

void Recorder::BlockRelease::operator()(char* bytes) const noexcept {
    if (kPooled && capacity == kBlock && !sparesGone && spares.blocks.size() < kMostKeptBlocks) {
        try {
            spares.blocks.push_back(bytes);
            return;
        } catch (const std::bad_alloc&) {
            // falls through: the block goes back to the allocator
        }
    }
    delete[] bytes;
}

void Recorder::grow(std::size_t n) {
    Text& t = text_;
    char* const keptEnd = t.lineOpen ? t.lineStart : t.out;
    const std::size_t carried = t.lineOpen ? static_cast<std::size_t>(t.out - t.lineStart) : 0;
    if (!t.blocks.empty()) {
        t.blocks.back().size = static_cast<std::size_t>(keptEnd - t.blocks.back().bytes.get());
    }
    const std::size_t capacity = std::max(kBlock, carried + n + kLineRoom);
    Block block{newBlock(capacity), 0};
    char* const start = block.bytes.get();
    if (carried > 0) {
        std::memcpy(start, t.lineStart, carried);
    }
    t.blocks.push_back(std::move(block));
    t.lineStart = start;
    t.out = start + carried;
    t.limit = start + capacity;
}

std::string_view Recorder::Text::last() const {
    if (blocks.empty()) {
        return {};
    }
    const char* start = blocks.back().bytes.get();
    return {start, static_cast<std::size_t>((lineOpen ? lineStart : out) - start)};
}

std::string Recorder::Text::join() const {
    std::size_t size = last().size();
    for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
        size += blocks[b].size;
    }
    std::string text;
    text.reserve(size);
    for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
        text.append(blocks[b].bytes.get(), blocks[b].size);
    }
    text += last();
    return text;
}

std::string Recorder::journalText() const {
    return text_.join();
}

std::vector<std::string> Recorder::journal() const {
    std::vector<std::string> lines;
    lines.reserve(lines_);
    const auto split = [&](std::string_view block) {
        while (!block.empty()) {
            const std::size_t end = block.find('\n');
            lines.emplace_back(block.substr(0, end));
            block.remove_prefix(end + 1);
        }
    };
    for (std::size_t b = 0; b + 1 < text_.blocks.size(); ++b) {
        split({text_.blocks[b].bytes.get(), text_.blocks[b].size});
    }
    split(text_.last());
    return lines;
}

// ---- object names ----

namespace {

// The classes looked up last on this thread, by the journal and the address of the name their
// objects give: a class's name is mostly one constant, and the map hashes the whole name. An
// entry is good while its journal is. Its name is compared too, in case the address held
// another name before, unless the name is known to be a constant of the program.
template <class Entry> struct RecentClass {
    std::uint64_t journal = 0;
    const char* name = nullptr;
    Entry* entry = nullptr;
};

} // namespace

Recorder::ClassName& Recorder::classNamed(std::string_view cls, bool constant) {
    using Entry = std::pair<const std::string, ClassName>;
    thread_local std::array<RecentClass<Entry>, 16> recent{};
    RecentClass<Entry>& last =
        recent[(reinterpret_cast<std::uintptr_t>(cls.data()) >> 3) % recent.size()];
    if (last.journal == journalNumber_ && last.name == cls.data() &&
        last.entry->first.size() == cls.size() && (constant || last.entry->first == cls)) {
        return last.entry->second;
    }
    auto entry = perClass_.find(cls);
    if (entry == perClass_.end()) {
        entry = perClass_.emplace(std::string(cls), ClassName{}).first;
        constexpr std::string_view kOpen = R"("obj":")";
        ClassName& name = entry->second;
        if (kOpen.size() + cls.size() + 1 <= ClassName::kRoom) {
            char* out = std::copy(kOpen.begin(), kOpen.end(), name.text.data());
            out = std::copy(cls.begin(), cls.end(), out);
            *out++ = '#';
            name.size = static_cast<std::uint8_t>(out - name.text.data());
        }
    }
    last = RecentClass<Entry>{journalNumber_, cls.data(), &*entry};
    return entry->second;
}

int Recorder::numberOf(const host::Object& obj, const Tracked& tracked) {
    if (tracked.namedIn_ == journalNumber_) {
        return tracked.number_;
    }
    // Named in this journal while another journal last named it: the name stays.
    if (tracked.earlier_) {
        for (const auto& [journal, number] : *tracked.earlier_) {
            if (journal == journalNumber_) {
                return number;
            }
        }
    }
    if (tracked.namedIn_ != 0) {
        if (!tracked.earlier_) {
            tracked.earlier_ = std::make_unique<std::vector<std::pair<std::uint64_t, int>>>();
        }
        tracked.earlier_->emplace_back(tracked.namedIn_, tracked.number_);
    }
    ClassName& cls = classNamed(obj.TypeName(), true);
    tracked.namedIn_ = journalNumber_;
    tracked.number_ = ++cls.count;
    tracked.classText_ = cls.text.data();
    tracked.classSize_ = cls.size;
    char* const digits = tracked.digits_.data();
    char* out = writeInteger(digits, tracked.number_);
    *out++ = '"';
    tracked.digitCount_ = static_cast<std::uint8_t>(out - digits);
    return tracked.number_;
}

void Recorder::writeNewName(const host::Object& obj, const Tracked* tracked) {
    if (tracked != nullptr) {
        const int number = numberOf(obj, *tracked);
        if (tracked->namedIn_ == journalNumber_ && tracked->classSize_ != 0) {
            writeName(obj, tracked); // now known: two copies
            return;
        }
        append(R"("obj":")");
        append(obj.TypeName());
        append('#');
        text_.out = writeInteger(room(kNumberRoom), number);
    } else {
        append(R"("obj":")");
        auto it = foreign_.find(&obj);
        if (it == foreign_.end()) {
            std::string name(obj.TypeName());
            name += '#';
            name += std::to_string(++classNamed(obj.TypeName(), false).count);
            seen_.push_back(host::Ref<host::Object>::share(const_cast<host::Object*>(&obj)));
            it = foreign_.emplace(&obj, std::move(name)).first;
        }
        append(it->second);
    }
    append('"');
}

void Recorder::writeMember(std::string_view member, Access access) {
    append(R"(,"member":")");
    append(member);
    append(R"(","access":")");
    append(kAccessNames[static_cast<int>(access)]);
    append('"');
}

// ---- values ----

void Recorder::writeObject(const host::Object* obj) {
    if (obj == nullptr) {
        append("null");
        return;
    }
    append('{');
    writeName(*obj, Tracked::of(*obj));
    append('}');
}

namespace {

// Escaped texts kept on each thread by the address and length of the text they were made
// from: the texts of a walk are mostly views of the component's constant tables, met again and
// again. A slot keeps a copy of its text too, so that another text at the same address (a
// temporary) is told apart and escaped anew; a new text takes the slot of an old one.
class EscapedTexts {
  public:
    // Texts this short are escaped as fast as they are found; longer ones are not kept.
    static constexpr std::size_t kShortest = 8;
    static constexpr std::size_t kLongest = 1024;

    [[nodiscard]] const std::string* find(std::u16string_view text) const {
        const Slot& slot = slots_[slotOf(text)];
        if (slot.at == text.data() && slot.text.size() == text.size() &&
            std::memcmp(slot.text.data(), text.data(), text.size() * sizeof(char16_t)) == 0) {
            return &slot.escaped;
        }
        return nullptr;
    }
    void keep(std::u16string_view text, std::string_view escaped) {
        Slot& slot = slots_[slotOf(text)];
        slot.at = text.data();
        slot.text.assign(text);
        slot.escaped.assign(escaped);
    }

  private:
    static constexpr std::size_t kSlots = 4096;
    struct Slot {
        const char16_t* at = nullptr;
        std::u16string text;
        std::string escaped;
    };
    static std::size_t slotOf(std::u16string_view text) {
        const auto at = reinterpret_cast<std::uintptr_t>(text.data());
        return ((at >> 1) ^ (at >> 13) ^ (text.size() * 0x9E37)) % kSlots;
    }
    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

EscapedTexts& escapedTexts() {
    thread_local const std::unique_ptr<EscapedTexts> texts = std::make_unique<EscapedTexts>();
    return *texts;
}

} // namespace

void Recorder::write(std::u16string_view text) {
    if (text.size() < EscapedTexts::kShortest || text.size() > EscapedTexts::kLongest) {
        text_.out = writeJsonString(room(text.size() * kMostPerUnit + 2), text);
        return;
    }
    EscapedTexts& texts = escapedTexts();
    if (const std::string* escaped = texts.find(text)) {
        append(*escaped);
        return;
    }
    char* const start = room(text.size() * kMostPerUnit + 2);
    text_.out = writeJsonString(start, text);
    texts.keep(text, std::string_view(start, static_cast<std::size_t>(text_.out - start)));
}

namespace {

// `{"I4":` + the number + `}` into room for kNumberRoom + 8 bytes.
template <std::size_t N, class F> char* writeTyped(char* out, const char (&open)[N], F&& number) {
    out = std::copy(open, open + N - 1, out);
    out = number(out);
    *out++ = '}';
    return out;
}

} // namespace

void Recorder::write(std::int16_t value) {
    text_.out = writeTyped(room(kNumberRoom + 8), R"({"I2":)",
                           [value](char* out) { return writeInteger(out, value); });
}

void Recorder::write(std::int32_t value) {
    text_.out = writeTyped(room(kNumberRoom + 8), R"({"I4":)",
                           [value](char* out) { return writeInteger(out, value); });
}

void Recorder::write(std::uint8_t value) {
    text_.out = writeTyped(room(kNumberRoom + 8), R"({"UI1":)", [value](char* out) {
        return writeInteger(out, static_cast<unsigned>(value));
    });
}

void Recorder::write(float value) {
    text_.out = writeTyped(room(kNumberRoom + 8), R"({"R4":)",
                           [value](char* out) { return writeShortest(out, value); });
}

void Recorder::write(double value) {
    text_.out = writeTyped(room(kNumberRoom + 8), R"({"R8":)",
                           [value](char* out) { return writeShortest(out, value); });
}

void Recorder::write(const host::Variant& v) {
    using K = host::Variant::Kind;
    switch (v.kind()) {
    case K::Empty:
        append(R"({"EMPTY":null})");
        return;
    case K::Null:
        append(R"({"NULL":null})");
        return;
    case K::I2:
        write(v.as<std::int16_t>());
        return;
    case K::I4:
        write(v.as<std::int32_t>());
        return;
    case K::UI1:
        write(v.as<std::uint8_t>());
        return;
    case K::R4:
        write(v.as<float>());
        return;
    case K::R8:
        write(v.as<double>());
        return;
    case K::Bool:
        write(v.as<bool>());
        return;
    case K::String:
        write(std::u16string_view(v.as<std::u16string>()));
        return;
    case K::Object:
        writeObject(v.as<host::Ref<host::Object>>().get());
        return;
    case K::I4Array: {
        append(R"({"ARRAY":[)");
        const auto& items = v.as<host::ArrayI4>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                append(',');
            }
            write(items[i]);
        }
        append("]}");
        return;
    }
    case K::ByRef:
        append(R"({"BYREF":)");
        if (v.as<host::ByRef>().target != nullptr) {
            write(*v.as<host::ByRef>().target);
        } else {
            append("null");
        }
        append('}');
        return;
    }
}

// Written into an empty text of its own, so that the journal is left as it is (the value's
// objects are numbered in it, as when the journal names them).
std::string Recorder::render(const host::Variant& v) {
    struct Aside {
        Recorder& r;
        Text journal;
        ~Aside() { r.text_ = std::move(journal); }
    } aside{*this, std::exchange(text_, Text{})};
    write(v);
    return text_.join();
}

void Recorder::log(const host::Object& obj, std::string_view member, Access access,
                   const std::vector<host::Variant>& args,
                   const std::optional<host::Variant>& result) {
    if (!recording()) {
        return;
    }
    begin(obj);
    writeMember(member, access);
    if (!args.empty()) {
        append(R"(,"args":[)");
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) {
                append(',');
            }
            write(args[i]);
        }
        append(']');
    }
    if (result) {
        append(R"(,"result":)");
        write(*result);
    }
    endLine();
}

} // namespace substitute
