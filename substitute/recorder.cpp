#include "substitute/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace substitute {

namespace {
std::uint64_t nextSerial = 0;
// Journals begun in this process; each names objects anew.
std::atomic<std::uint64_t> journalsBegun{0};
std::int64_t live = 0;

// Room for any number to_chars writes (the shortest float or double, an integer).
constexpr std::size_t kToCharsRoom = 64;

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
    return std::to_chars(out, out + kToCharsRoom, value).ptr;
}

template <class I> char* writeInteger(char* out, I value) {
    return std::to_chars(out, out + kToCharsRoom, value).ptr;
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

// One pass from UTF-16 to escaped UTF-8 into room for kJsonMostPerUnit bytes per unit and two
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
    out.resize(start + text.size() * kJsonMostPerUnit + 2);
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
    recentClasses_ = {};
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
    const std::size_t capacity = std::max(kBlock, carried + n);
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

int Recorder::ClassName::advance() {
    // The digits end at digitCount - 2, before the closing quote.
    int i = digitCount - 2;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
        --i;
    }
    if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
    } else {
        std::memmove(digits.data() + 1, digits.data(), digitCount);
        digits[0] = '1';
        ++digitCount;
    }
    return ++count;
}

Recorder::ClassName& Recorder::classNamed(std::string_view cls, bool constant) {
    RecentClass& last =
        recentClasses_[(reinterpret_cast<std::uintptr_t>(cls.data()) >> 3) % recentClasses_.size()];
    if (last.entry != nullptr && last.at == cls.data() && last.name->size() == cls.size() &&
        (constant || *last.name == cls)) {
        return *last.entry;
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
    last = RecentClass{cls.data(), &entry->first, &entry->second};
    return entry->second;
}

// Inline in its one caller: every object a journal names comes this way.
[[gnu::always_inline]] inline int Recorder::numberOf(const host::Object& obj,
                                                     const Tracked& tracked) {
    if (tracked.namedIn_ == journalNumber_) {
        return tracked.number_;
    }
    if (tracked.namedIn_ != 0) {
        // Named in this journal while another journal last named it: the name stays.
        if (tracked.earlier_) {
            for (const auto& [journal, number] : *tracked.earlier_) {
                if (journal == journalNumber_) {
                    return number;
                }
            }
        } else {
            tracked.earlier_ = std::make_unique<std::vector<std::pair<std::uint64_t, int>>>();
        }
        tracked.earlier_->emplace_back(tracked.namedIn_, tracked.number_);
    }
    ClassName& cls = classNamed(obj.TypeName(), true);
    tracked.namedIn_ = journalNumber_;
    tracked.number_ = cls.advance();
    tracked.classText_ = cls.text.data();
    tracked.classSize_ = cls.size;
    tracked.digits_ = cls.digits;
    tracked.digitCount_ = cls.digitCount;
    return tracked.number_;
}

char* Recorder::putNewName(char* out, std::size_t need, const host::Object& obj,
                           const Tracked* tracked) {
    if (tracked != nullptr) {
        const int number = numberOf(obj, *tracked);
        // The usual case, a class whose name fits the room: named in the room the line made.
        if (tracked->namedIn_ == journalNumber_ && tracked->classSize_ != 0) {
            return copyName(out, *tracked);
        }
        text_.out = out;
        append(R"("obj":")");
        append(obj.TypeName());
        append("#");
        text_.out = writeInteger(room(kToCharsRoom), number);
    } else {
        text_.out = out;
        append(R"("obj":")");
        auto it = foreign_.find(&obj);
        if (it == foreign_.end()) {
            std::string name(obj.TypeName());
            name += '#';
            name += std::to_string(classNamed(obj.TypeName(), false).advance());
            seen_.push_back(host::Ref<host::Object>::share(const_cast<host::Object*>(&obj)));
            it = foreign_.emplace(&obj, std::move(name)).first;
        }
        append(it->second);
    }
    append("\"");
    return room(need);
}

char* Recorder::putMember(char* out, std::string_view member, Access access) {
    out = copy(out, R"(,"member":")");
    out = copy(out, member);
    out = copy(out, R"(","access":")");
    out = copy(out, kAccessNames[static_cast<int>(access)]);
    *out++ = '"';
    return out;
}

// ---- values ----

char* Recorder::putObject(char* out, std::size_t need, const host::Object* obj) {
    if (obj == nullptr) {
        return copy(out, "null");
    }
    *out++ = '{';
    out = putName(out, need, *obj);
    *out++ = '}';
    return out;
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
        const Slot& slot = slots_[slotOf(text.data(), text.size())];
        if (slot.at == text.data() && slot.text.size() == text.size() &&
            std::memcmp(slot.text.data(), text.data(), text.size() * sizeof(char16_t)) == 0) {
            return &slot.escaped;
        }
        return nullptr;
    }
    void keep(std::u16string_view text, std::string_view escaped) {
        if (++kept_ == kFirstSlots) {
            grow();
        }
        Slot& slot = slots_[slotOf(text.data(), text.size())];
        slot.at = text.data();
        slot.text.assign(text);
        slot.escaped.assign(escaped);
    }

  private:
    // A journal of one member keeps a few dozen texts, a walk thousands. Every slot is written
    // when made (its two strings), a page per 56 slots, so the slots start few and grow to the
    // most once they have kept as many texts as there are slots.
    static constexpr std::size_t kFirstSlots = 256;
    static constexpr std::size_t kMostSlots = 4096;
    struct Slot {
        const char16_t* at = nullptr;
        std::u16string text;
        std::string escaped;
    };
    [[nodiscard]] std::size_t slotOf(const char16_t* text, std::size_t size) const {
        const auto at = reinterpret_cast<std::uintptr_t>(text);
        return ((at >> 1) ^ (at >> 13) ^ (size * 0x9E37)) & mask_;
    }
    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(kMostSlots));
        mask_ = kMostSlots - 1;
        for (Slot& slot : old) {
            if (slot.at != nullptr) {
                slots_[slotOf(slot.at, slot.text.size())] = std::move(slot);
            }
        }
    }
    std::vector<Slot> slots_ = std::vector<Slot>(kFirstSlots);
    std::size_t mask_ = kFirstSlots - 1; // slots_.size() - 1, kept: a division by the slot's size
    std::size_t kept_ = 0;
};

EscapedTexts& escapedTexts() {
    thread_local const std::unique_ptr<EscapedTexts> texts = std::make_unique<EscapedTexts>();
    return *texts;
}

} // namespace

char* Recorder::put(char* out, std::size_t /*need*/, std::u16string_view text) {
    if (text.size() < EscapedTexts::kShortest || text.size() > EscapedTexts::kLongest) {
        return writeJsonString(out, text);
    }
    EscapedTexts& texts = escapedTexts();
    if (const std::string* escaped = texts.find(text)) {
        return copy(out, *escaped);
    }
    char* const end = writeJsonString(out, text);
    texts.keep(text, std::string_view(out, static_cast<std::size_t>(end - out)));
    return end;
}

namespace {

// `{"I4":` + the number + `}`; most numbers in a journal are a single digit.
template <std::size_t N, class I> char* writeTyped(char* out, const char (&open)[N], I value) {
    std::memcpy(out, open, N - 1);
    out += N - 1;
    if (static_cast<std::make_unsigned_t<I>>(value) <= 9) {
        *out++ = static_cast<char>('0' + value);
    } else {
        out = writeInteger(out, value);
    }
    *out++ = '}';
    return out;
}

template <std::size_t N, class F> char* writeTypedReal(char* out, const char (&open)[N], F value) {
    std::memcpy(out, open, N - 1);
    out = writeShortest(out + N - 1, value);
    *out++ = '}';
    return out;
}

} // namespace

char* Recorder::put(char* out, std::size_t /*need*/, std::int16_t value) {
    return writeTyped(out, R"({"I2":)", value);
}

char* Recorder::put(char* out, std::size_t /*need*/, std::int32_t value) {
    return writeTyped(out, R"({"I4":)", value);
}

char* Recorder::put(char* out, std::size_t /*need*/, std::uint8_t value) {
    return writeTyped(out, R"({"UI1":)", static_cast<unsigned>(value));
}

char* Recorder::put(char* out, std::size_t /*need*/, float value) {
    return writeTypedReal(out, R"({"R4":)", value);
}

char* Recorder::put(char* out, std::size_t /*need*/, double value) {
    return writeTypedReal(out, R"({"R8":)", value);
}

std::size_t Recorder::roomFor(const host::Variant& v) {
    using K = host::Variant::Kind;
    switch (v.kind()) {
    case K::String:
        return roomFor(v.as<std::u16string>());
    case K::Object:
        return kObjectRoom + 1;
    case K::I4Array:
        return 12 + v.as<host::ArrayI4>().size() * (kIntegerRoom + 1);
    case K::ByRef:
        return 12 +
               (v.as<host::ByRef>().target != nullptr ? roomFor(*v.as<host::ByRef>().target) : 4);
    case K::Empty:
    case K::Null:
    case K::I2:
    case K::I4:
    case K::UI1:
    case K::R4:
    case K::R8:
    case K::Bool:
        break;
    }
    return kRealRoom + 1;
}

char* Recorder::put(char* out, std::size_t need, const host::Variant& v) {
    using K = host::Variant::Kind;
    switch (v.kind()) {
    case K::Empty:
        return copy(out, R"({"EMPTY":null})");
    case K::Null:
        return copy(out, R"({"NULL":null})");
    case K::I2:
        return put(out, need, v.as<std::int16_t>());
    case K::I4:
        return put(out, need, v.as<std::int32_t>());
    case K::UI1:
        return put(out, need, v.as<std::uint8_t>());
    case K::R4:
        return put(out, need, v.as<float>());
    case K::R8:
        return put(out, need, v.as<double>());
    case K::Bool:
        return put(out, need, v.as<bool>());
    case K::String:
        return put(out, need, std::u16string_view(v.as<std::u16string>()));
    case K::Object:
        return putObject(out, need, v.as<host::Ref<host::Object>>().get());
    case K::I4Array: {
        out = copy(out, R"({"ARRAY":[)");
        const auto& items = v.as<host::ArrayI4>();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                *out++ = ',';
            }
            out = put(out, need, items[i]);
        }
        return copy(out, "]}");
    }
    case K::ByRef:
        out = copy(out, R"({"BYREF":)");
        if (v.as<host::ByRef>().target != nullptr) {
            out = put(out, need, *v.as<host::ByRef>().target);
        } else {
            out = copy(out, "null");
        }
        *out++ = '}';
        return out;
    }
    return out;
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
    std::size_t need = kLineFixedRoom + kMemberRoom + member.size();
    for (const host::Variant& arg : args) {
        need += roomFor(arg);
    }
    if (result) {
        need += roomFor(*result);
    }
    char* out = openLine(need);
    out = putName(out, need, obj);
    out = putMember(out, member, access);
    if (!args.empty()) {
        out = copy(out, R"(,"args":[)");
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) {
                *out++ = ',';
            }
            out = put(out, need, args[i]);
        }
        *out++ = ']';
    }
    if (result) {
        out = copy(out, R"(,"result":)");
        out = put(out, need, *result);
    }
    closeLine(out);
}

} // namespace substitute
