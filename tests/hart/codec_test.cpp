// The codec against the component's own command definitions, and its encodings at their edges.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "hart/codec.h"
#include "substitute/host.h"
#include "substitute/live_link.h"

namespace {

// A value store over a plain map, so that decoding can be checked for what it changed.
class MapStore final : public hart::ValueStore {
  public:
    // An unset variable reads as a default Value, so a store that decoding never touched compares
    // as empty.
    [[nodiscard]] hart::Value get(std::uint16_t v) const override {
        const auto it = values.find(v);
        return it != values.end() ? it->second : hart::Value{};
    }
    void set(std::uint16_t v, const hart::Value& value) override { values[v] = value; }
    // Gives the host's variable name when names is set, so that codec error messages can name the
    // item; otherwise the number as text.
    [[nodiscard]] std::string name(std::uint16_t v) const override {
        return names != nullptr ? host::toUtf8(names->name(v)) : std::to_string(v);
    }
    std::map<std::uint16_t, hart::Value> values;
    // Not owned; it points at a VariableNumbers of the test, which outlives the store.
    const substitute::VariableNumbers* names = nullptr;
};

// A value that uses the whole width of the item, so that byte order and width show.
hart::Value sampleFor(const hart::Item& item, std::size_t position) {
    // Float samples differ by position, for example -1234.5 at item 0 and -1233.5 at item 1, so
    // items read back in the wrong place would not round-trip. Both values are exact in single
    // precision.
    switch (item.encoding) {
    case hart::Encoding::Float:
        return hart::Value::of(-1234.5 + static_cast<double>(position));
    // The text starts with Z9@ and is padded with A to exactly item.size characters; substr cuts
    // it when the size is below 3.
    case hart::Encoding::PackedAscii:
        return hart::Value::ofText(
            std::string(item.size, 'A').replace(0, 3, "Z9@").substr(0, item.size));
    case hart::Encoding::Date:
        return hart::Value::ofText("2026-02-28");
    default:
        break;
    }
    // A masked item gets its mask shifted down to bit 0, the largest value the field holds: 0xF8
    // has three trailing zero bits and gives 0x1F.
    if (item.mask != 0) {
        return hart::Value::of(item.mask >> std::countr_zero(static_cast<unsigned>(item.mask)));
    }
    // Other items get the largest unsigned value of their width, less one at odd positions: a
    // 2-byte item at position 1 gets 2^16 - 1 - 1 = 65534.
    return hart::Value::of(std::ldexp(1.0, 8 * item.size) - 1 - static_cast<double>(position % 2));
}

TEST(Codec, EveryTransactionOfEveryCommandRoundTrips) {
    substitute::Host host;
    host.load();
    // Sets the index that indexed references resolve through, before any layout is computed.
    host.setValue(u"variable_array_index", std::int32_t{49});
    const substitute::VariableNumbers numbers(host);
    const auto names = host.names(host::kCommandKind);
    // Fixes the number of commands, so adding one also means updating the transaction total
    // checked at the end.
    ASSERT_EQ(names.size(), 29U);
    int transactions = 0;
    for (const auto& name : names) {
        const hart::CommandLayout layout = substitute::computeLayout(host, name, numbers);
        for (std::size_t t = 0; t < layout.count; ++t) {
            ++transactions;
            const auto& tr = layout.transactions[t];
            // The request and the reply are each encoded from one store and decoded into a fresh
            // one.
            for (const hart::ItemList* list : {&tr.request, &tr.reply}) {
                SCOPED_TRACE(host::toUtf8(name) + " transaction " + std::to_string(tr.number));
                MapStore in;
                for (std::size_t i = 0; i < list->count; ++i) {
                    const auto& item = list->items[i];
                    // No item may stay unresolved once the layout is computed.
                    ASSERT_NE(item.encoding, hart::Encoding::Unresolved);
                    // Items with no variable get no sample and are left to the codec.
                    if (item.variable != hart::kNoVariable) {
                        in.set(item.variable, sampleFor(item, i));
                    }
                }
                hart::Frame frame;
                hart::encodeFrom(*list, in, frame, {layout.command, tr.number, "test"});
                // The frame must be exactly as long as wireLength computes for the list.
                EXPECT_EQ(frame.count, hart::wireLength(*list));
                MapStore out;
                hart::decodeInto(*list, frame.data(), out, {layout.command, tr.number, "test"});
                // Equal sizes together with equal values show that decoding wrote every variable
                // that was encoded, and no other.
                EXPECT_EQ(out.values.size(), in.values.size());
                for (const auto& [variable, value] : in.values) {
                    EXPECT_EQ(out.get(variable), value) << numbers.name(variable).size();
                }
            }
        }
    }
    EXPECT_EQ(transactions, 27 + 4 + 3);
}

TEST(Codec, ReplyLayoutsOpenWithStatusAndCommandZeroSharesItsMaskedByte) {
    substitute::Host host;
    host.load();
    const substitute::VariableNumbers numbers(host);
    const auto layout = substitute::computeLayout(host, u"read_unique_identifier", numbers);
    const auto& reply = layout.standard().reply;
    // The reply opens with response_code and then device_status.
    EXPECT_EQ(numbers.name(reply.items[0].variable), u"response_code");
    EXPECT_EQ(numbers.name(reply.items[1].variable), u"device_status");
    // 2 status bytes, 254, manufacturer, type, preambles, 3 revisions, the shared byte, flags,
    // 3-byte id: the 12 data bytes of command 0 after the status.
    EXPECT_EQ(hart::wireLength(reply), 2U + 12U);
    MapStore store;
    // hardware_revision fills the top five bits (0xF8) of one byte and physical_signaling_code the
    // low three (0x07): 0x1F << 3 | 5 = 0xF8 | 0x05 = 0xFD. That byte sits at offset 9, after the
    // 2 status bytes, 254, manufacturer, type, preambles and 3 revisions.
    store.set(reply.items[9].variable, hart::Value::of(0x1F)); // hardware_revision, 0xF8
    store.set(reply.items[10].variable, hart::Value::of(5));   // physical_signaling_code, 0x07
    hart::Frame frame;
    hart::encodeFrom(reply, store, frame, {0, 0, "reply"});
    EXPECT_EQ(frame.bytes[9], 0xFD);
    // Byte 2 is the constant 254 that directly follows the two status bytes.
    EXPECT_EQ(frame.bytes[2], 254);
    // 8 needs four bits, more than the three that mask 0x07 allows, so encoding throws.
    store.set(reply.items[10].variable, hart::Value::of(8));
    hart::Frame tooWide;
    EXPECT_THROW(hart::encodeFrom(reply, store, tooWide, {0, 0, "reply"}), hart::CodecError);
}

TEST(Codec, ShortReplyNamesCommandTransactionAndItemAndChangesNothing) {
    substitute::Host host;
    host.load();
    const substitute::VariableNumbers numbers(host);
    const auto layout =
        substitute::computeLayout(host, u"read_dynamic_variables_and_pv_current", numbers);
    MapStore store;
    store.names = &numbers;
    // The nine bytes cover the two status bytes, a float, a one-byte code and then only two bytes
    // of the next float.
    const std::uint8_t data[] = {0, 0, 0x41, 0x40, 0, 0, 7, 0x3F, 0x80}; // ends inside the PV
    try {
        hart::decodeInto(layout.standard().reply, data, store, {3, 0, "reply"});
        FAIL() << "a short reply was accepted";
    } catch (const hart::CodecError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("command 3, transaction 0"), std::string::npos) << message;
        EXPECT_NE(message.find("`measured_parameter`"), std::string::npos) << message;
    }
    // Nothing from the items before the short one is stored, so a failed decode leaves the store
    // as it was.
    EXPECT_TRUE(store.values.empty());
}

TEST(Codec, PackedAsciiEdges) {
    struct Case {
        std::string_view text;
        std::size_t chars;
        std::vector<std::uint8_t> bytes; // empty: refused
        std::string_view back;
    };
    // Codes by hand: '@' is 0, 'A' 1, '_' 0x1F, ' ' 0x20, '?' 0x3F; lower case goes as upper
    // case.
    const Case cases[] = {
        {"ABCD",  4, {0x04, 0x20, 0xC4}, "ABCD"},
        {"",      4, {0x82, 0x08, 0x20}, ""    },
        {"@@@@",  4, {0x00, 0x00, 0x00}, "@@@@"},
        {"????",  4, {0xFF, 0xFF, 0xFF}, "????"},
        {"____",  4, {0x7D, 0xF7, 0xDF}, "____"},
        {"ab",    4, {0x04, 0x28, 0x20}, "AB"  },
        {"ABCDE", 4, {},                 ""    },
        {"A~",    4, {},                 ""    },
        {"A\n",   4, {},                 ""    },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Each character takes six bits, so 4 characters pack into 3 bytes.
        std::vector<std::uint8_t> out(c.chars * 3 / 4);
        if (c.bytes.empty()) {
            EXPECT_THROW(hart::packAscii(c.text, c.chars, out), hart::CodecError);
            continue;
        }
        // Worked example: ABCD is codes 1, 2, 3, 4, so the bits 000001 000010 000011 000100
        // regroup into the bytes 0x04 0x20 0xC4. A short text is padded with spaces (0x20), which
        // is why "" packs to 0x82 0x08 0x20.
        hart::packAscii(c.text, c.chars, out);
        EXPECT_EQ(out, c.bytes);
        // Unpacking drops the padding spaces, so "" comes back empty and "ab" comes back as "AB".
        EXPECT_EQ(hart::unpackAscii(out), c.back);
    }
}

TEST(Codec, DateEdges) {
    struct Case {
        std::string_view text;
        std::array<std::uint8_t, 3> bytes;
        bool valid;
    };
    // Day, month and year minus 1900 take one byte each, so only the years 1900 to 2155 fit: 2026
    // becomes 126 and 2155 becomes 255.
    const Case cases[] = {
        {"1900-01-01",  {1, 1, 0},     true },
        {"2155-12-31",  {31, 12, 255}, true },
        {"2026-02-28",  {28, 2, 126},  true },
        {"1899-12-31",  {},            false},
        {"2156-01-01",  {},            false},
        {"2026-13-01",  {},            false},
        {"2026-00-10",  {},            false},
        {"2026-01-01x", {},            false},
        {"01.01.2026",  {},            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        if (!c.valid) {
            EXPECT_THROW(hart::packDate(c.text), hart::CodecError);
            continue;
        }
        EXPECT_EQ(hart::packDate(c.text), c.bytes);
        // Unpacking must give back the same zero-padded text.
        EXPECT_EQ(hart::unpackDate(c.bytes), c.text);
    }
}

TEST(Codec, FloatAndIntegerEdges) {
    hart::ItemList list;
    // A 4-byte float followed by a 3-byte unsigned gives a 7-byte frame.
    list.add({.encoding = hart::Encoding::Float, .size = 4, .variable = 0});
    list.add({.encoding = hart::Encoding::Unsigned, .size = 3, .variable = 1});
    struct Case {
        double f;
        double u;
        std::array<std::uint8_t, 7> bytes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Most significant byte first: 1.0 is 3F 80 00 00, -0.0 is the sign bit alone, and infinity is
    // 7F 80 00 00. 1e-45 rounds to the smallest subnormal, 00 00 00 01, and 0x010203 goes out as
    // 01 02 03.
    const Case cases[] = {
        {1.0,   0,        {0x3F, 0x80, 0, 0, 0, 0, 0}      },
        {-0.0,  0xFFFFFF, {0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF}},
        {inf,   0x010203, {0x7F, 0x80, 0, 0, 1, 2, 3}      },
        {1e-45, 1,        {0, 0, 0, 1, 0, 0, 1}            }, // the smallest subnormal single
    };
    for (const auto& c : cases) {
        std::array<hart::Value, 2> values{hart::Value::of(c.f), hart::Value::of(c.u)};
        hart::Frame frame;
        hart::encode(list, values, frame, {1, 0, "test"});
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), frame.bytes.begin()));
        std::array<hart::Value, 2> back{};
        hart::decode(list, frame.data(), back, {1, 0, "test"});
        // Compared with the input rounded to float, since the field holds single precision. The
        // signbit check shows that -0.0 keeps its sign.
        EXPECT_EQ(back[0].number, static_cast<float>(c.f));
        EXPECT_EQ(std::signbit(back[0].number), std::signbit(c.f));
        EXPECT_EQ(back[1].number, c.u);
    }
    // NaN keeps being NaN; out-of-width and fractional integers are refused.
    std::array<hart::Value, 2> nan{hart::Value::of(std::nan("")), hart::Value::of(0)};
    hart::Frame frame;
    hart::encode(list, nan, frame, {1, 0, "test"});
    std::array<hart::Value, 2> back{};
    hart::decode(list, frame.data(), back, {1, 0, "test"});
    EXPECT_TRUE(std::isnan(back[0].number));
    // 16777216 is 2^24, one more than 3 bytes can hold; -1 is negative; 2.5 is fractional.
    for (const double bad : {16777216.0, -1.0, 2.5}) {
        std::array<hart::Value, 2> values{hart::Value::of(0), hart::Value::of(bad)};
        hart::Frame f;
        EXPECT_THROW(hart::encode(list, values, f, {1, 0, "test"}), hart::CodecError) << bad;
    }
}

} // namespace

// The compact store gives back each value as it was set, whatever it held before, and refuses a
// variable past its end as a vector's at() does.
TEST(Codec, VariableValuesKeepEachValueAsSet) {
    // Numbers are compared by their bits, so NaN equals itself and -0.0 differs from 0.0.
    const auto same = [](const hart::Value& a, const hart::Value& b) {
        return std::bit_cast<std::uint64_t>(a.number) == std::bit_cast<std::uint64_t>(b.number) &&
               a.isText == b.isText && a.length == b.length && a.chars == b.chars;
    };
    const hart::Value samples[] = {
        hart::Value::of(-0.0),   hart::Value::of(std::nan("")), hart::Value::ofText("TESSARO"),
        hart::Value::ofText(""), hart::Value::of(4711),         hart::Value::ofText("2026-01-15")};
    // Three variables, so only indexes 0 to 2 are valid.
    hart::VariableValues values(3);
    for (const hart::Value& first : samples) {
        for (const hart::Value& second : samples) {
            // Every ordered pair of samples, including text over a number and a number over text,
            // must leave only the second value behind.
            values.set(1, first);
            values.set(1, second);
            EXPECT_TRUE(same(values.get(1), second));
            EXPECT_EQ(values.isText(1), second.isText);
            EXPECT_EQ(values.text(1), second.text());
            // setNumber turns the slot into a plain number even when it held text.
            values.setNumber(1, second.number);
            EXPECT_TRUE(same(values.get(1), hart::Value::of(second.number)));
            // Slot 0 is never set, so it must keep the default Value.
            EXPECT_TRUE(same(values.get(0), hart::Value{})) << "a neighbour changed";
        }
    }
    // Index 3 is one past the end.
    EXPECT_THROW((void)values.get(3), std::out_of_range);
    EXPECT_THROW(values.set(3, hart::Value::of(1)), std::out_of_range);
}
