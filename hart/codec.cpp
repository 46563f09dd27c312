/*
 * Encodes and decodes lists of typed items (constants, floats, whole numbers, bit fields, packed
 * ASCII text, dates) to and from the data bytes of a frame. `walk` assigns each item its byte
 * offset and is shared by `wireLength`, `offsetsOf`, `encodeAt` and `decode`, so both directions
 * agree on the layout. `encodeFrom` and `decodeInto` move values between a `ValueStore` and the
 * wire through each item's variable. Every failure throws `CodecError` with the command,
 * transaction, part and item in the message.
 */
#include "hart/codec.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace hart {

namespace {

// Type codes that `encodingOfType` recognises; any other code resolves to `Encoding::Unresolved`.
constexpr std::int32_t kFloatType = 0;
constexpr std::int32_t kUnsignedType = 3;
constexpr std::int32_t kEnumeratedType = 4;
constexpr std::int32_t kBitEnumeratedType = 5;
constexpr std::int32_t kIndexType = 6;
constexpr std::int32_t kPackedAsciiType = 8;
constexpr std::int32_t kDateType = 11;

// Positions are 1-based in messages: position 0 holding constant 7 reads "item 1 (constant 7)". A
// variable is named through the store when one is given, otherwise by its number.
std::string describe(const Item& item, std::size_t position, const ValueStore* names) {
    if (item.encoding == Encoding::Constant) {
        return "item " + std::to_string(position + 1) + " (constant " +
               std::to_string(item.constant) + ")";
    }
    std::string name = names != nullptr && item.variable != kNoVariable
                           ? names->name(item.variable)
                           : "variable " + std::to_string(item.variable);
    return "item " + std::to_string(position + 1) + " `" + name + "`";
}

std::string where(const Context& c) {
    return "command " + std::to_string(c.command) + ", transaction " +
           std::to_string(c.transaction) + ", " + c.part;
}

// Never returns, so a switch case that calls it needs no `return` after it.
[[noreturn]] void fail(const Context& c, const Item& item, std::size_t position,
                       const ValueStore* names, const std::string& what) {
    throw CodecError(where(c) + ", " + describe(item, position, names) + ": " + what);
}

// The shift that moves a value into the low end of its mask.
int shiftOf(std::uint8_t mask) {
    // For example, mask 0x30 has four trailing zero bits, so the shift is 4. It is only called
    // with a nonzero mask.
    return std::countr_zero(static_cast<unsigned>(mask));
}

// Walks the items of a list with the byte offset each one starts at; masked items that
// follow each other without overlapping bits share one byte.
template <class Visit> std::size_t walk(const ItemList& list, Visit&& visit) {
    // Example: masks 0x0F, 0xF0, 0x0F and then a 2-byte number. The first opens byte 0, the second
    // shares it, and the third overlaps and opens byte 1. The number then starts at 2, and the
    // total is 4.
    std::size_t offset = 0;
    std::uint8_t shared = 0; // bits of the current shared byte taken so far
    for (std::size_t i = 0; i < list.count; ++i) {
        const Item& item = list.items[i];
        if (item.mask != 0) {
            if (shared == 0 || (shared & item.mask) != 0) {
                shared = 0;
                // While a shared byte is open, `offset` points one past it. The masked item is
                // therefore visited at offset - 1, and the next unmasked item starts after the
                // shared byte.
                ++offset; // a new shared byte starts at offset - 1
            }
            shared = static_cast<std::uint8_t>(shared | item.mask);
            visit(i, item, offset - 1);
            continue;
        }
        // An unmasked item closes any shared byte, so a masked item after it opens a new byte.
        shared = 0;
        visit(i, item, offset);
        offset += itemBytes(item);
    }
    return offset;
}

// Byte `b` of `n` written big-endian in `width` bytes: bytes above its four are 0.
std::uint8_t bigEndianByte(std::uint32_t n, std::size_t width, std::size_t b) {
    // Example: n = 0x01020304 with width 6. Byte 0 has shift 40 and gives 0, byte 2 gives 0x01,
    // and byte 5 gives 0x04.
    const std::size_t shift = 8 * (width - 1 - b);
    return shift < 32 ? static_cast<std::uint8_t>(n >> shift) : std::uint8_t{0};
}

std::uint32_t wholeNumber(double v, std::size_t bytes, const Context& c, const Item& item,
                          std::size_t i, const ValueStore* names) {
    // The limit is 2^(8·bytes) - 1, e.g. 65535 for 2 bytes. It is capped at 2^32 - 1 because the
    // result is 32 bits.
    const double limit =
        bytes >= 4 ? 4294967295.0 : std::ldexp(1.0, static_cast<int>(8 * bytes)) - 1;
    // Rejects NaN, infinities, fractions and negatives. The value is shown with %.9g in the
    // message.
    if (!std::isfinite(v) || v != std::floor(v) || v < 0 || v > limit) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        fail(c, item, i, names,
             std::string(text) + " is no whole number from 0 to " +
                 std::to_string(static_cast<std::uint64_t>(limit)));
    }
    return static_cast<std::uint32_t>(v);
}

} // namespace

Encoding encodingOfType(std::int32_t typeCode) {
    switch (typeCode) {
    case kFloatType:
        return Encoding::Float;
    case kUnsignedType:
        return Encoding::Unsigned;
    case kEnumeratedType:
        return Encoding::Enumerated;
    case kBitEnumeratedType:
        return Encoding::BitEnumerated;
    case kIndexType:
        return Encoding::Index;
    case kPackedAsciiType:
        return Encoding::PackedAscii;
    case kDateType:
        return Encoding::Date;
    default:
        return Encoding::Unresolved;
    }
}

std::string_view encodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Constant:
        return "constant";
    case Encoding::Float:
        return "float";
    case Encoding::Unsigned:
        return "unsigned";
    case Encoding::Enumerated:
        return "enumerated";
    case Encoding::BitEnumerated:
        return "bit-enumerated";
    case Encoding::Index:
        return "index";
    case Encoding::PackedAscii:
        return "packed ASCII";
    case Encoding::Date:
        return "date";
    case Encoding::Unresolved:
        break;
    }
    return "unresolved";
}

// For packed ASCII, `item.size` counts characters at 6 bits each, so 8 characters take 6 bytes.
// Masked items are not sized here, since `walk` gives them a shared byte.
std::size_t itemBytes(const Item& item) {
    switch (item.encoding) {
    case Encoding::Constant:
        return 1;
    case Encoding::Float:
        return 4;
    case Encoding::PackedAscii:
        return item.size * 3U / 4U;
    case Encoding::Date:
        return 3;
    case Encoding::Unresolved:
        return 0;
    default:
        return item.size;
    }
}

void ItemList::add(const Item& item) {
    // Throws when the list is full and leaves the list unchanged.
    if (count == kMaxItems) {
        throw CodecError("a layout holds at most " + std::to_string(kMaxItems) + " items");
    }
    items[count++] = item;
}

std::size_t wireLength(const ItemList& list) {
    return walk(list, [](std::size_t, const Item&, std::size_t) {});
}

ItemOffsets offsetsOf(const ItemList& list) {
    ItemOffsets offsets;
    offsets.length = walk(list, [&](std::size_t i, const Item&, std::size_t offset) {
        offsets.at[i] = static_cast<std::uint16_t>(offset);
    });
    return offsets;
}

// Linear search that returns the first transaction with that number, or nullptr if none has it.
const TransactionLayout* CommandLayout::transaction(std::int16_t number) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (transactions[i].number == number) {
            return &transactions[i];
        }
    }
    return nullptr;
}

Value Value::ofText(std::string_view text) {
    // Rejects over-long text before the length is narrowed to a byte.
    if (text.size() > kMaxText) {
        throw CodecError("a text value holds at most " + std::to_string(kMaxText) +
                         " characters, not " + std::to_string(text.size()));
    }
    Value v;
    v.isText = true;
    v.length = static_cast<std::uint8_t>(text.size());
    std::memcpy(v.chars.data(), text.data(), text.size());
    return v;
}

Value DecodedValues::value(std::size_t item) const {
    return isText(item) ? Value::ofText(text(item)) : Value::of(numbers[item]);
}

void DecodedValues::set(std::size_t item, const Value& v) {
    // Bit `item` of the 16-bit `textItems` marks text. It is set for a text and cleared for a
    // number, and both the number and the text fields are overwritten either way.
    const auto bit = static_cast<std::uint16_t>(1U << item);
    numbers[item] = v.number;
    textItems = static_cast<std::uint16_t>(v.isText ? textItems | bit : textItems & ~bit);
    texts[item].length = v.length;
    texts[item].chars = v.chars;
}

Value VariableValues::get(std::size_t v) const {
    Value value;
    // `at` throws `std::out_of_range` for a bad index before the text arrays are read.
    value.number = numbers_.at(v);
    if (isText(v)) {
        value.isText = true;
        value.length = texts_[v].length;
        value.chars = texts_[v].chars;
    }
    return value;
}

void VariableValues::set(std::size_t v, const Value& value) {
    // The checked `at` runs first, so a bad index throws before `isText_` and `texts_` are
    // written.
    numbers_.at(v) = value.number;
    isText_[v] = value.isText ? 1 : 0;
    texts_[v].length = value.length;
    texts_[v].chars = value.chars;
}

bool operator==(const Value& a, const Value& b) {
    if (a.isText != b.isText) {
        return false;
    }
    if (a.isText) {
        return a.text() == b.text();
    }
    // Numbers match when equal or both NaN, so a decoded NaN float compares equal to itself.
    return a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
}

namespace {

// Packs the characters of `text` (padded with spaces to `chars`) and returns how many it took:
// `chars`, or the position of the first character that packed ASCII cannot carry.
std::size_t packCharacters(std::string_view text, std::size_t chars,
                           std::span<std::uint8_t> out) noexcept {
    // Letters are folded to upper case, and only 0x20..0x5F is accepted. Each character adds its
    // low 6 bits to a 24-bit group that is flushed every fourth character. Example: "AB" padded to
    // 4 gives 0x01,0x02,0x20,0x20, which becomes group 0x042820 and bytes 04 28 20.
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < chars; ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 0x20 || c > 0x5F) {
            // Groups before the rejected character may already be written to `out`.
            return i;
        }
        group = (group << 6) | (static_cast<std::uint32_t>(c) & 0x3FU);
        if (i % 4 == 3) {
            const std::size_t at = i / 4 * 3;
            out[at] = static_cast<std::uint8_t>(group >> 16);
            out[at + 1] = static_cast<std::uint8_t>(group >> 8);
            out[at + 2] = static_cast<std::uint8_t>(group);
            group = 0;
        }
    }
    return chars;
}

} // namespace

void packAscii(std::string_view text, std::size_t chars, std::span<std::uint8_t> out) {
    // Too-long text throws before anything is written. A bad character throws after earlier groups
    // were written, and its number is 1-based.
    if (text.size() > chars) {
        throw CodecError("\"" + std::string(text) + "\" has " + std::to_string(text.size()) +
                         " characters, at most " + std::to_string(chars) + " fit");
    }
    const std::size_t taken = packCharacters(text, chars, out);
    if (taken != chars) {
        throw CodecError("\"" + std::string(text) + "\": character " + std::to_string(taken + 1) +
                         " cannot be sent as packed ASCII");
    }
}

// Same rules as `packAscii` but returns false instead of throwing. `out` may be partly written.
bool tryPackAscii(std::string_view text, std::size_t chars, std::span<std::uint8_t> out) noexcept {
    return text.size() <= chars && packCharacters(text, chars, out) == chars;
}

std::string unpackAscii(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Only whole 3-byte groups are read; a trailing one or two bytes are ignored.
    for (std::size_t at = 0; at + 3 <= bytes.size(); at += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[at]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) | bytes[at + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            auto code = static_cast<char>((group >> shift) & 0x3FU);
            // Codes below 0x20 get 0x40 back, so 0x01 becomes 'A' while 0x20 stays a space. Bytes
            // 04 28 20 give "AB  ", which the trailing-space trim below turns into "AB".
            text.push_back(code < 0x20 ? static_cast<char>(code | 0x40) : code);
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::array<std::uint8_t, 3> packDate(std::string_view text) {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    char tail = 0;
    const std::string s(text);
    // `sscanf` returns 4 when any character follows the day, so only exactly "YYYY-MM-DD" passes.
    // The year range 1900..2155 keeps year - 1900 within a byte, and the day is only checked to be
    // 1 to 31. Example: "2024-03-05" gives {5, 3, 124}.
    if (std::sscanf(s.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3 || year < 1900 ||
        year > 2155 || month < 1 || month > 12 || day < 1 || day > 31) {
        throw CodecError("\"" + s + "\" is no date YYYY-MM-DD from 1900 to 2155");
    }
    return {static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
            static_cast<std::uint8_t>(year - 1900)};
}

std::string unpackDate(std::span<const std::uint8_t> bytes) {
    char text[16];
    // Byte order is day, month, year - 1900: {5, 3, 124} gives "2024-03-05". The bytes are not
    // range-checked.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1900U + bytes[2], unsigned{bytes[1]},
                  unsigned{bytes[0]});
    return text;
}

namespace {

// The walk's encoding into `to`, which follows `used` data bytes and has room for `room`;
// returns the bytes written.
std::size_t encodeAt(const ItemList& list, std::span<const Value> values, std::uint8_t* to,
                     std::size_t used, std::size_t room, const Context& c,
                     const ValueStore* names) {
    // Overflowing the frame's data limit is a `CodecError` naming the command. A buffer without
    // room is a `FrameError`.
    const std::size_t length = wireLength(list);
    if (used + length > kMaxData) {
        throw CodecError(where(c) + ": " + std::to_string(length) +
                         " data bytes do not fit a frame");
    }
    if (length > room) {
        throw FrameError("frame buffer too small");
    }
    // Zeroed first because masked items OR their bits into shared bytes.
    std::fill_n(to, length, std::uint8_t{0});
    walk(list, [&](std::size_t i, const Item& item, std::size_t offset) {
        std::uint8_t* at = to + offset;
        const Value& v = values[i];
        switch (item.encoding) {
        case Encoding::Constant:
            *at = item.constant;
            return;
        case Encoding::Unresolved:
            fail(c, item, i, names, "the definition names no variable here");
        case Encoding::Float: {
            if (v.isText) {
                fail(c, item, i, names, "a text where a number belongs");
            }
            // The number is narrowed to single precision and written most significant byte first;
            // `decode` reads it back the same way.
            const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(v.number));
            for (int b = 0; b < 4; ++b) {
                at[b] = static_cast<std::uint8_t>(bits >> (24 - 8 * b));
            }
            return;
        }
        case Encoding::PackedAscii:
            // Errors from packing are rethrown through `fail` so the message gains the command and
            // item.
            try {
                packAscii(v.text(), item.size, {at, itemBytes(item)});
            } catch (const CodecError& e) {
                fail(c, item, i, names, e.what());
            }
            return;
        case Encoding::Date:
            try {
                const auto d = packDate(v.text());
                std::copy(d.begin(), d.end(), at);
            } catch (const CodecError& e) {
                fail(c, item, i, names, e.what());
            }
            return;
        default:
            break;
        }
        // Unsigned, enumerated, bit-enumerated and index items all arrive here through the default
        // case.
        if (v.isText) {
            fail(c, item, i, names, "a text where a number belongs");
        }
        if (item.mask != 0) {
            const int shift = shiftOf(item.mask);
            const std::uint32_t n = wholeNumber(v.number, 1, c, item, i, names);
            // Example: mask 0x30 with shift 4. The value 3 fills 0x30, while 4 shifts to 0x40
            // outside the mask and fails. `wholeNumber` has already limited n to 255.
            if ((n << shift & ~std::uint32_t{item.mask}) != 0) {
                fail(c, item, i, names,
                     std::to_string(n) + " does not fit the mask " + hexByte(item.mask));
            }
            *at = static_cast<std::uint8_t>(*at | (n << shift));
            return;
        }
        // Written big-endian over `item.size` bytes; sizes above 4 get leading zero bytes.
        const std::uint32_t n = wholeNumber(v.number, item.size, c, item, i, names);
        for (std::size_t b = 0; b < item.size; ++b) {
            at[b] = bigEndianByte(n, item.size, b);
        }
    });
    return length;
}

} // namespace

void encode(const ItemList& list, std::span<const Value> values, Frame& out, const Context& c,
            const ValueStore* names) {
    // Appends after the bytes already in the frame and advances `count` by the bytes written.
    out.count =
        static_cast<std::uint8_t>(out.count + encodeAt(list, values, out.bytes.data() + out.count,
                                                       out.count, kMaxData - out.count, c, names));
}

void encode(const ItemList& list, std::span<const Value> values, FrameWriter& out, const Context& c,
            const ValueStore* names) {
    // Encodes at the writer's next position, then commits the length with `checkByte` over just
    // the bytes written.
    std::uint8_t* const at = out.next();
    const std::size_t length = encodeAt(list, values, at, out.count(), out.room(), c, names);
    out.commit(length, checkByte({at, length}));
}

void decode(const ItemList& list, std::span<const std::uint8_t> data, std::span<Value> values,
            const Context& c, const ValueStore* names) {
    // Check the whole layout first so that a short field changes nothing.
    walk(list, [&](std::size_t i, const Item& item, std::size_t offset) {
        if (item.encoding == Encoding::Unresolved) {
            fail(c, item, i, names, "the definition names no variable here");
        }
        const std::size_t need = item.mask != 0 ? 1 : itemBytes(item);
        if (offset + need > data.size()) {
            fail(c, item, i, names,
                 "the data field ends after " + std::to_string(data.size()) +
                     " bytes, the item needs bytes " + std::to_string(offset + 1) + " to " +
                     std::to_string(offset + need));
        }
    });
    walk(list, [&](std::size_t i, const Item& item, std::size_t offset) {
        const std::uint8_t* at = data.data() + offset;
        Value& v = values[i];
        switch (item.encoding) {
        case Encoding::Constant:
            v = Value::of(*at);
            return;
        case Encoding::Float: {
            std::uint32_t bits = 0;
            for (int b = 0; b < 4; ++b) {
                bits = bits << 8 | at[b];
            }
            v = Value::of(std::bit_cast<float>(bits));
            return;
        }
        case Encoding::PackedAscii:
            v = Value::ofText(unpackAscii({at, itemBytes(item)}));
            return;
        case Encoding::Date:
            v = Value::ofText(unpackDate({at, 3}));
            return;
        default:
            break;
        }
        if (item.mask != 0) {
            // Example: byte 0xB5 with mask 0x30 gives 0x30 >> 4 = 3.
            v = Value::of((*at & item.mask) >> shiftOf(item.mask));
            return;
        }
        std::uint32_t n = 0;
        for (std::size_t b = 0; b < item.size; ++b) {
            n = n << 8 | at[b];
        }
        v = Value::of(n);
    });
}

void encodeFrom(const ItemList& list, const ValueStore& store, Frame& out, const Context& c) {
    // Items without a variable, such as constants, keep a default `Value`.
    std::array<Value, kMaxItems> values{};
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.items[i].variable != kNoVariable) {
            values[i] = store.get(list.items[i].variable);
        }
    }
    encode(list, {values.data(), list.count}, out, c, &store);
}

void decodeInto(const ItemList& list, std::span<const std::uint8_t> data, ValueStore& store,
                const Context& c) {
    std::array<Value, kMaxItems> values{};
    decode(list, data, {values.data(), list.count}, c, &store);
    // The store is written only after `decode` returns, so a throw from it leaves the store as it
    // was.
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.items[i].variable != kNoVariable) {
            store.set(list.items[i].variable, values[i]);
        }
    }
}

} // namespace hart
