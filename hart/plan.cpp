#include "hart/plan.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace hart {

namespace {

// The largest whole number an item of `width` bytes carries.
double limitOf(std::size_t width) {
    constexpr std::array<double, 5> kLimits{0.0, 255.0, 65535.0, 16777215.0, 4294967295.0};
    return kLimits[std::min<std::size_t>(width, 4)];
}

// A whole number from 0 to `limit`, or false (NaN and infinities included).
bool toWhole(double v, double limit, std::uint32_t& n) {
    if (!(v >= 0 && v <= limit)) {
        return false;
    }
    const auto whole = static_cast<std::int64_t>(v); // v without its fraction, never above it
    n = static_cast<std::uint32_t>(whole);
    return !(static_cast<double>(whole) < v); // one comparison: v is no NaN here
}

void storeBigEndian(std::uint8_t* at, std::uint32_t n, std::size_t width) {
    for (std::size_t b = 0; b < width; ++b) {
        const std::size_t shift = 8 * (width - 1 - b);
        at[b] = shift < 32 ? static_cast<std::uint8_t>(n >> shift) : std::uint8_t{0};
    }
}

// Keeps the low four bytes of a wider item, as the walk does.
std::uint32_t loadBigEndian(const std::uint8_t* at, std::size_t width) {
    std::uint32_t n = 0;
    for (std::size_t b = 0; b < width; ++b) {
        n = n << 8 | at[b];
    }
    return n;
}

// The bytes of `n` in the order of the wire, to be stored or loaded at once: the compiler turns
// the shifts into one byte swap.
std::uint32_t wireOrder(std::uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        return (n >> 24) | ((n >> 8) & 0xFF00U) | ((n << 8) & 0xFF0000U) | (n << 24);
    } else {
        return n;
    }
}

// Returns the word stored, for the check byte.
std::uint32_t storeFloat(std::uint8_t* at, double v) {
    const std::uint32_t n = wireOrder(std::bit_cast<std::uint32_t>(static_cast<float>(v)));
    std::memcpy(at, &n, 4);
    return n;
}

double loadFloat(const std::uint8_t* at) {
    std::uint32_t n = 0;
    std::memcpy(&n, at, 4);
    return std::bit_cast<float>(wireOrder(n));
}

// Sets `v` to what Value::of(n) gives: the number, then zeros to the end of the value, in a
// few wide stores instead of one per field. (Assigning a whole value built on the stack would
// cost a stalled store-to-load forwarding per item.)
void setNumber(Value& v, double n) {
    static_assert(offsetof(Value, number) == 0 && std::is_trivially_copyable_v<Value>);
    v.number = n;
    std::memset(reinterpret_cast<unsigned char*>(&v) + sizeof(double), 0,
                sizeof(Value) - sizeof(double));
}

// Writes the text of `count` packed characters (a multiple of 4, at most Value::kMaxText) into
// `chars`, zeroed, trailing spaces removed, as unpackAscii does; returns its length.
std::uint8_t unpackText(std::array<char, Value::kMaxText>& chars, const std::uint8_t* at,
                        std::size_t count) {
    chars = {};
    std::size_t n = 0;
    for (std::size_t group = 0; group < count / 4; ++group) {
        const std::uint8_t* g = at + 3 * group;
        const std::uint32_t bits =
            (std::uint32_t{g[0]} << 16) | (std::uint32_t{g[1]} << 8) | std::uint32_t{g[2]};
        for (int shift = 18; shift >= 0; shift -= 6) {
            const auto code = static_cast<char>((bits >> shift) & 0x3FU);
            chars[n++] = code < 0x20 ? static_cast<char>(code | 0x40) : code;
        }
    }
    while (n > 0 && chars[n - 1] == ' ') {
        chars[--n] = 0;
    }
    return static_cast<std::uint8_t>(n);
}

// Sets `v` to the text of packed characters, as Value::ofText(unpackAscii(...)) does.
void setUnpackedText(Value& v, const std::uint8_t* at, std::size_t count) {
    v.number = 0;
    v.isText = true;
    v.length = unpackText(v.chars, at, count);
}

// Where a plan writes: after a frame's data, or at a writer's next byte.
std::uint8_t* nextByte(Frame& f) {
    return f.bytes.data() + f.count;
}
std::size_t roomIn(const Frame& f) {
    return kMaxData - f.count;
}
void commitTo(Frame& f, std::size_t n, std::uint8_t /*check*/) {
    f.count = static_cast<std::uint8_t>(f.count + n);
}
std::uint8_t* nextByte(FrameWriter& w) {
    return w.next();
}
std::size_t roomIn(const FrameWriter& w) {
    return w.room();
}
void commitTo(FrameWriter& w, std::size_t n, std::uint8_t check) {
    w.commit(n, check);
}

[[noreturn]] void tooFewValues(const Context& c, std::size_t values, std::size_t items) {
    throw CodecError("command " + std::to_string(c.command) + ", transaction " +
                     std::to_string(c.transaction) + ", " + c.part + ": " + std::to_string(values) +
                     " values for " + std::to_string(items) + " items");
}

// Where the steps of an encoding take their values from: for a step, whether its value is a
// text, its number and its text.
// The values of a list's items, in list order.
struct ItemValues {
    const Value* values;
    [[nodiscard]] const Value& of(const auto& s) const { return values[s.item]; }
    [[nodiscard]] bool isText(const auto& s) const { return of(s).isText; }
    [[nodiscard]] double number(const auto& s) const { return of(s).number; }
    [[nodiscard]] std::string_view text(const auto& s) const { return of(s).text(); }
};
// A store's values by variable number, where every step that reads a value names a variable.
struct Variables {
    const double* numbers;
    const std::uint8_t* isTexts;
    const VariableValues& all;
    [[nodiscard]] bool isText(const auto& s) const { return isTexts[s.variable] != 0; }
    [[nodiscard]] double number(const auto& s) const { return numbers[s.variable]; }
    [[nodiscard]] std::string_view text(const auto& s) const { return all.text(s.variable); }
};
// The same where some do not: those read an empty value, as the walk gives them.
struct VariablesOrNone {
    const VariableValues& all;
    [[nodiscard]] bool isText(const auto& s) const {
        return s.variable != kNoVariable && all.isText(s.variable);
    }
    [[nodiscard]] double number(const auto& s) const {
        return s.variable != kNoVariable ? all.number(s.variable) : 0.0;
    }
    [[nodiscard]] std::string_view text(const auto& s) const {
        return s.variable != kNoVariable ? all.text(s.variable) : std::string_view();
    }
};

} // namespace

Plan::Plan(const ItemList& list) : list_(list) {
    const ItemOffsets offsets = offsetsOf(list);
    length_ = static_cast<std::uint16_t>(offsets.length);
    for (std::size_t i = 0; i < list.count; ++i) {
        const Item& item = list.items[i];
        Step& s = steps_[i];
        s.item = static_cast<std::uint8_t>(i);
        s.offset = offsets.at[i];
        s.variable = item.variable;
        s.constant = item.constant;
        s.mask = item.mask;
        s.width = item.size;
        if (item.variable != kNoVariable) {
            variables_ = std::max<std::uint16_t>(variables_, item.variable + 1U);
        } else if (item.encoding != Encoding::Constant) {
            everyValueIsAVariable_ = false;
        }
        const bool masked = item.mask != 0;
        needed_ = std::max<std::uint16_t>(
            needed_, static_cast<std::uint16_t>(s.offset + (masked ? 1 : itemBytes(item))));
        switch (item.encoding) {
        case Encoding::Constant:
            s.op = Op::Constant;
            walkOnly_ |= masked;
            break;
        case Encoding::Float:
            s.op = Op::Float;
            walkOnly_ |= masked;
            break;
        case Encoding::PackedAscii:
            s.op = Op::PackedAscii;
            textItems_ |= static_cast<std::uint16_t>(1U << i);
            walkOnly_ |= masked || item.size % 4 != 0 || item.size > Value::kMaxText;
            break;
        case Encoding::Date:
            s.op = Op::Date;
            textItems_ |= static_cast<std::uint16_t>(1U << i);
            walkOnly_ |= masked;
            break;
        case Encoding::Unresolved:
            walkOnly_ = true;
            break;
        default:
            if (!masked) {
                s.op = item.size == 1 ? Op::Byte : Op::Whole;
                break;
            }
            s.op = Op::Masked;
            s.shift = static_cast<std::uint8_t>(std::countr_zero(unsigned{item.mask}));
            s.startsByte =
                i == 0 || steps_[i - 1].op != Op::Masked || steps_[i - 1].offset != s.offset;
            break;
        }
    }
    const auto first = steps_.begin();
    const auto last = first + list.count;
    std::stable_sort(first, last, [](const Step& a, const Step& b) { return a.op < b.op; });
    for (std::size_t op = 0; op < kOps; ++op) {
        runs_[op + 1] = static_cast<std::uint8_t>(
            std::count_if(first, last, [op](const Step& s) { return s.op <= Op(op); }));
        if (runs_[op + 1] != runs_[op]) {
            used_ = static_cast<std::uint8_t>(used_ | (1U << op));
        }
    }
}

template <class Source>
bool Plan::encodeSteps(std::uint8_t* to, const Source& from, std::uint8_t& check) const {
    const Runs run = runs();
    // Every step XORs what it stores into one word, folded at the end: each item owns its bytes,
    // and masked items sharing a byte own disjoint bits of it.
    std::uint32_t x = 0;
    run.each(Op::Constant, [&](const Step& s) {
        to[s.offset] = s.constant;
        x ^= s.constant;
    });
    const auto floats = [&](const Step& s) {
        if (from.isText(s)) {
            return false;
        }
        x ^= storeFloat(to + s.offset, from.number(s));
        return true;
    };
    const auto bytes = [&](const Step& s) {
        std::uint32_t n = 0;
        if (from.isText(s) || !toWhole(from.number(s), limitOf(1), n)) {
            return false;
        }
        to[s.offset] = static_cast<std::uint8_t>(n);
        x ^= n;
        return true;
    };
    const bool written = run.all(Op::Float, floats) && run.all(Op::Byte, bytes) &&
                         ((run.used & kRareOps) == 0 || encodeRareSteps(to, from, x));
    x ^= x >> 16;
    x ^= x >> 8;
    check = static_cast<std::uint8_t>(x);
    return written;
}

template <class Source>
bool Plan::encodeRareSteps(std::uint8_t* to, const Source& from, std::uint32_t& x) const {
    const Runs run = runs();
    const auto wholes = [&](const Step& s) {
        std::uint32_t n = 0;
        if (from.isText(s) || !toWhole(from.number(s), limitOf(s.width), n)) {
            return false;
        }
        storeBigEndian(to + s.offset, n, s.width);
        x ^= n; // within the width: the bytes above it are zeros
        return true;
    };
    const auto masked = [&](const Step& s) {
        std::uint32_t n = 0;
        if (from.isText(s) || !toWhole(from.number(s), limitOf(1), n) ||
            ((n << s.shift) & ~std::uint32_t{s.mask}) != 0) {
            return false;
        }
        const auto bits = static_cast<std::uint8_t>(n << s.shift);
        to[s.offset] = s.startsByte ? bits : static_cast<std::uint8_t>(to[s.offset] | bits);
        x ^= bits;
        return true;
    };
    const auto packed = [&](const Step& s) {
        const std::span<std::uint8_t> bytes(to + s.offset, s.width * 3U / 4U);
        if (!tryPackAscii(from.text(s), s.width, bytes)) {
            return false;
        }
        x ^= checkByte(bytes);
        return true;
    };
    const auto dates = [&](const Step& s) {
        try {
            const auto d = packDate(from.text(s));
            std::copy(d.begin(), d.end(), to + s.offset);
            x ^= checkByte(d);
            return true;
        } catch (const CodecError&) {
            return false;
        }
    };
    return run.all(Op::Whole, wholes) && run.all(Op::Masked, masked) &&
           run.all(Op::PackedAscii, packed) && run.all(Op::Date, dates);
}

template <class Out>
void Plan::encodeItems(std::span<const Value> values, Out& out, const Context& where,
                       const ValueStore* names) const {
    if (values.size() < list_.count) {
        tooFewValues(where, values.size(), list_.count);
    }
    std::uint8_t check = 0;
    if (!walkOnly_ && length_ <= roomIn(out) &&
        encodeSteps(nextByte(out), ItemValues{values.data()}, check)) {
        commitTo(out, length_, check);
        return;
    }
    // The walk names what does not fit (or, for what no step carries, builds the bytes).
    hart::encode(list_, values, out, where, names);
}

template void Plan::encodeItems(std::span<const Value>, Frame&, const Context&,
                                const ValueStore*) const;
template void Plan::encodeItems(std::span<const Value>, FrameWriter&, const Context&,
                                const ValueStore*) const;

template <class Out>
void Plan::encodeFromInto(const VariableValues& variables, Out& out, const Context& where,
                          const ValueStore* names) const {
    if (variables_ > variables.size()) {
        throw std::out_of_range("variable " + std::to_string(variables_ - 1) + " of " +
                                std::to_string(variables.size()));
    }
    std::uint8_t check = 0;
    if (!walkOnly_ && length_ <= roomIn(out) &&
        (everyValueIsAVariable_
             ? encodeSteps(nextByte(out),
                           Variables{variables.numbers(), variables.textFlags(), variables}, check)
             : encodeSteps(nextByte(out), VariablesOrNone{variables}, check))) {
        commitTo(out, length_, check);
        return;
    }
    encodeFromByWalk(variables, out, where, names);
}

template <class Out>
void Plan::encodeFromByWalk(const VariableValues& variables, Out& out, const Context& where,
                            const ValueStore* names) const {
    std::array<Value, kMaxItems> values{};
    for (std::size_t i = 0; i < list_.count; ++i) {
        if (list_.items[i].variable != kNoVariable) {
            values[i] = variables.get(list_.items[i].variable);
        }
    }
    hart::encode(list_, {values.data(), list_.count}, out, where, names);
}

void Plan::encodeFrom(const VariableValues& variables, Frame& out, const Context& where,
                      const ValueStore* names) const {
    encodeFromInto(variables, out, where, names);
}

void Plan::encodeFrom(const VariableValues& variables, FrameWriter& out, const Context& where,
                      const ValueStore* names) const {
    encodeFromInto(variables, out, where, names);
}

void Plan::decodeItems(std::span<const std::uint8_t> data, std::span<Value> values,
                       const Context& where, const ValueStore* names) const {
    if (values.size() < list_.count) {
        tooFewValues(where, values.size(), list_.count);
    }
    if (walkOnly_ || data.size() < needed_) {
        // The walk names the first item that does not fit, before it changes any value.
        hart::decode(list_, data, values, where, names);
        return;
    }
    const std::uint8_t* const from = data.data();
    Value* const to = values.data();
    const Runs run = runs();
    run.each(Op::Constant, [&](const Step& s) { setNumber(to[s.item], from[s.offset]); });
    run.each(Op::Float, [&](const Step& s) { setNumber(to[s.item], loadFloat(from + s.offset)); });
    run.each(Op::Byte, [&](const Step& s) { setNumber(to[s.item], from[s.offset]); });
    if ((run.used & kRareOps) != 0) {
        decodeRareSteps(from, to);
    }
}

void Plan::decodeRareSteps(const std::uint8_t* from, Value* to) const {
    const Runs run = runs();
    run.each(Op::Whole, [&](const Step& s) {
        setNumber(to[s.item], loadBigEndian(from + s.offset, s.width));
    });
    run.each(Op::Masked,
             [&](const Step& s) { setNumber(to[s.item], (from[s.offset] & s.mask) >> s.shift); });
    run.each(Op::PackedAscii,
             [&](const Step& s) { setUnpackedText(to[s.item], from + s.offset, s.width); });
    run.each(Op::Date, [&](const Step& s) {
        to[s.item] = Value::ofText(unpackDate({from + s.offset, 3}));
    });
}

void Plan::decode(std::span<const std::uint8_t> data, DecodedValues& out, const Context& where,
                  const ValueStore* names) const {
    if (list_.count == 0) {
        return;
    }
    if (walkOnly_ || data.size() < needed_) {
        decodeByWalk(data, out, where, names);
        return;
    }
    const std::uint8_t* const from = data.data();
    double* const to = out.numbers.data();
    const Runs run = runs();
    run.each(Op::Constant, [&](const Step& s) { to[s.item] = from[s.offset]; });
    run.each(Op::Float, [&](const Step& s) { to[s.item] = loadFloat(from + s.offset); });
    run.each(Op::Byte, [&](const Step& s) { to[s.item] = from[s.offset]; });
    if ((run.used & kRareOps) != 0) {
        decodeRareSteps(from, out);
    }
    const auto items = static_cast<std::uint16_t>((1U << list_.count) - 1U);
    out.textItems = static_cast<std::uint16_t>((out.textItems & ~items) | textItems_);
}

void Plan::decodeRareSteps(const std::uint8_t* from, DecodedValues& out) const {
    double* const to = out.numbers.data();
    const Runs run = runs();
    run.each(Op::Whole,
             [&](const Step& s) { to[s.item] = loadBigEndian(from + s.offset, s.width); });
    run.each(Op::Masked, [&](const Step& s) { to[s.item] = (from[s.offset] & s.mask) >> s.shift; });
    run.each(Op::PackedAscii, [&](const Step& s) {
        to[s.item] = 0;
        out.texts[s.item].length = unpackText(out.texts[s.item].chars, from + s.offset, s.width);
    });
    run.each(Op::Date, [&](const Step& s) {
        to[s.item] = 0;
        out.set(s.item, Value::ofText(unpackDate({from + s.offset, 3})));
    });
}

void Plan::decodeByWalk(std::span<const std::uint8_t> data, DecodedValues& out,
                        const Context& where, const ValueStore* names) const {
    // The walk names the first item that does not fit, before anything changes.
    std::array<Value, kMaxItems> values{};
    hart::decode(list_, data, {values.data(), list_.count}, where, names);
    for (std::size_t i = 0; i < list_.count; ++i) {
        out.set(i, values[i]);
    }
}

} // namespace hart
