#include "hart/plan.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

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
    n = static_cast<std::uint32_t>(v);
    return static_cast<double>(n) == v;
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

// Sets `v` to what Value::of(n) gives, field by field: assigning a whole value built on the
// stack costs a stalled store-to-load forwarding per item.
void setNumber(Value& v, double n) {
    v.number = n;
    v.isText = false;
    v.length = 0;
    v.chars = {};
}

// Sets `v` to the text of `chars` packed characters (a multiple of 4, at most
// Value::kMaxText), trailing spaces removed, as Value::ofText(unpackAscii(...)) does.
void setUnpackedText(Value& v, const std::uint8_t* at, std::size_t chars) {
    v.number = 0;
    v.isText = true;
    v.chars = {};
    std::size_t n = 0;
    for (std::size_t group = 0; group < chars / 4; ++group) {
        const std::uint8_t* g = at + 3 * group;
        const std::uint32_t bits =
            (std::uint32_t{g[0]} << 16) | (std::uint32_t{g[1]} << 8) | std::uint32_t{g[2]};
        for (int shift = 18; shift >= 0; shift -= 6) {
            const auto code = static_cast<char>((bits >> shift) & 0x3FU);
            v.chars[n++] = code < 0x20 ? static_cast<char>(code | 0x40) : code;
        }
    }
    while (n > 0 && v.chars[n - 1] == ' ') {
        v.chars[--n] = 0;
    }
    v.length = static_cast<std::uint8_t>(n);
}

[[noreturn]] void tooFewValues(const Context& c, std::size_t values, std::size_t items) {
    throw CodecError("command " + std::to_string(c.command) + ", transaction " +
                     std::to_string(c.transaction) + ", " + c.part + ": " + std::to_string(values) +
                     " values for " + std::to_string(items) + " items");
}

constexpr Value kNoValue{};

} // namespace

Plan::Plan(const ItemList& list) : list_(list) {
    const ItemOffsets offsets = offsetsOf(list);
    length_ = static_cast<std::uint16_t>(offsets.length);
    for (std::size_t i = 0; i < list.count; ++i) {
        const Item& item = list.items[i];
        Step& s = steps_[i];
        s.offset = offsets.at[i];
        s.variable = item.variable;
        s.constant = item.constant;
        s.mask = item.mask;
        s.width = item.size;
        if (item.variable != kNoVariable) {
            variables_ = std::max<std::uint16_t>(variables_, item.variable + 1U);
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
            walkOnly_ |= masked || item.size % 4 != 0 || item.size > Value::kMaxText;
            break;
        case Encoding::Date:
            s.op = Op::Date;
            walkOnly_ |= masked;
            break;
        case Encoding::Unresolved:
            walkOnly_ = true;
            break;
        default:
            if (!masked) {
                s.op = Op::Whole;
                break;
            }
            s.op = Op::Masked;
            s.shift = static_cast<std::uint8_t>(std::countr_zero(unsigned{item.mask}));
            s.startsByte =
                i == 0 || steps_[i - 1].op != Op::Masked || steps_[i - 1].offset != s.offset;
            break;
        }
    }
}

template <class ValueOf> bool Plan::encodeSteps(std::uint8_t* to, ValueOf&& valueOf) const {
    for (std::size_t k = 0; k < list_.count; ++k) {
        const Step& s = steps_[k];
        std::uint8_t* at = to + s.offset;
        if (s.op == Op::Constant) {
            *at = s.constant;
            continue;
        }
        const Value& v = valueOf(k, s);
        std::uint32_t n = 0;
        switch (s.op) {
        case Op::Float:
            if (v.isText) {
                return false;
            }
            storeBigEndian(at, std::bit_cast<std::uint32_t>(static_cast<float>(v.number)), 4);
            break;
        case Op::Whole:
            if (v.isText || !toWhole(v.number, limitOf(s.width), n)) {
                return false;
            }
            storeBigEndian(at, n, s.width);
            break;
        case Op::Masked: {
            if (v.isText || !toWhole(v.number, limitOf(1), n) ||
                ((n << s.shift) & ~std::uint32_t{s.mask}) != 0) {
                return false;
            }
            const auto bits = static_cast<std::uint8_t>(n << s.shift);
            *at = s.startsByte ? bits : static_cast<std::uint8_t>(*at | bits);
            break;
        }
        case Op::PackedAscii:
            if (!tryPackAscii(v.text(), s.width, {at, s.width * 3U / 4U})) {
                return false;
            }
            break;
        case Op::Date:
            try {
                const auto d = packDate(v.text());
                std::copy(d.begin(), d.end(), at);
            } catch (const CodecError&) {
                return false;
            }
            break;
        case Op::Constant:
            break;
        }
    }
    return true;
}

void Plan::encode(std::span<const Value> values, Frame& out, const Context& where,
                  const ValueStore* names) const {
    if (values.size() < list_.count) {
        tooFewValues(where, values.size(), list_.count);
    }
    if (!walkOnly_ && out.count + length_ <= kMaxData &&
        encodeSteps(out.bytes.data() + out.count,
                    [&](std::size_t k, const Step&) -> const Value& { return values[k]; })) {
        out.count = static_cast<std::uint8_t>(out.count + length_);
        return;
    }
    // The walk names what does not fit (or, for what no step carries, builds the bytes).
    hart::encode(list_, values, out, where, names);
}

void Plan::encodeFrom(std::span<const Value> variables, Frame& out, const Context& where,
                      const ValueStore* names) const {
    if (variables_ > variables.size()) {
        throw std::out_of_range("variable " + std::to_string(variables_ - 1) + " of " +
                                std::to_string(variables.size()));
    }
    if (!walkOnly_ && out.count + length_ <= kMaxData &&
        encodeSteps(out.bytes.data() + out.count, [&](std::size_t, const Step& s) -> const Value& {
            return s.variable != kNoVariable ? variables[s.variable] : kNoValue;
        })) {
        out.count = static_cast<std::uint8_t>(out.count + length_);
        return;
    }
    std::array<Value, kMaxItems> values{};
    for (std::size_t i = 0; i < list_.count; ++i) {
        if (list_.items[i].variable != kNoVariable) {
            values[i] = variables[list_.items[i].variable];
        }
    }
    hart::encode(list_, {values.data(), list_.count}, out, where, names);
}

void Plan::decode(std::span<const std::uint8_t> data, std::span<Value> values, const Context& where,
                  const ValueStore* names) const {
    if (values.size() < list_.count) {
        tooFewValues(where, values.size(), list_.count);
    }
    if (walkOnly_ || data.size() < needed_) {
        // The walk names the first item that does not fit, before it changes any value.
        hart::decode(list_, data, values, where, names);
        return;
    }
    for (std::size_t k = 0; k < list_.count; ++k) {
        const Step& s = steps_[k];
        const std::uint8_t* at = data.data() + s.offset;
        switch (s.op) {
        case Op::Constant:
            setNumber(values[k], *at);
            break;
        case Op::Float:
            setNumber(values[k], std::bit_cast<float>(loadBigEndian(at, 4)));
            break;
        case Op::Whole:
            setNumber(values[k], loadBigEndian(at, s.width));
            break;
        case Op::Masked:
            setNumber(values[k], (*at & s.mask) >> s.shift);
            break;
        case Op::PackedAscii:
            setUnpackedText(values[k], at, s.width);
            break;
        case Op::Date:
            values[k] = Value::ofText(unpackDate({at, 3}));
            break;
        }
    }
}

} // namespace hart
