// A compiled plan against the generic walk of the same list: the same bytes, the same values and
// the same error messages, for every transaction of every command of the device and for the
// odd layouts a plan leaves to the walk.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "hart/codec.h"
#include "hart/plan.h"
#include "sim/definitions.h"
#include "tests/sim/live_fixture.h"

namespace {

// A store over a flat array, the way the simulated device keeps its values.
class ArrayStore final : public hart::ValueStore {
  public:
    explicit ArrayStore(std::vector<hart::Value>& values) : values_(values) {}
    [[nodiscard]] hart::Value get(std::uint16_t v) const override { return values_.at(v); }
    void set(std::uint16_t v, const hart::Value& value) override { values_.at(v) = value; }
    [[nodiscard]] std::string name(std::uint16_t v) const override {
        return "var" + std::to_string(v);
    }

  private:
    std::vector<hart::Value>& values_;
};

// Equal down to the bits of the number and the characters past the text's end.
bool identical(const hart::Value& a, const hart::Value& b) {
    return std::bit_cast<std::uint64_t>(a.number) == std::bit_cast<std::uint64_t>(b.number) &&
           a.isText == b.isText && a.length == b.length && a.chars == b.chars;
}

// What one codec call left behind: the message it threw, or nothing.
template <class Call> std::string errorOf(Call&& call) {
    try {
        call();
    } catch (const hart::CodecError& e) {
        return e.what();
    }
    return {};
}

// A value of the item's kind; `variant` picks the widest, the smallest or one in between.
hart::Value planSample(const hart::Item& item, int variant) {
    switch (item.encoding) {
    case hart::Encoding::Float:
        return hart::Value::of(std::array{-1234.5, 0.0, 3.25e7}[variant]);
    case hart::Encoding::PackedAscii:
        return hart::Value::ofText(
            std::string(std::array{"Z9@_?ABCDEFGHIJKLMNOPQRSTUVWXYZ!", "", "ab  cd"}[variant])
                .substr(0, item.size));
    case hart::Encoding::Date:
        return hart::Value::ofText(std::array{"2155-12-31", "1900-01-01", "2026-02-28"}[variant]);
    default:
        break;
    }
    const unsigned shift = item.mask != 0 ? std::countr_zero(unsigned{item.mask}) : 0;
    const double widest = item.mask != 0
                              ? item.mask >> shift
                              : std::ldexp(1.0, 8 * std::min(item.size, std::uint8_t{4})) - 1;
    return hart::Value::of(std::array{widest, 0.0, std::floor(widest / 3)}[variant]);
}

// Values the walk refuses for the item (a text for a number, a number out of its width, a
// text that packed ASCII or a date cannot carry).
std::vector<hart::Value> refusedFor(const hart::Item& item) {
    switch (item.encoding) {
    case hart::Encoding::Constant:
        return {};
    case hart::Encoding::Float:
        return {hart::Value::ofText("1.5")};
    case hart::Encoding::PackedAscii: {
        std::vector<hart::Value> refused{hart::Value::ofText("A~")};
        if (item.size < hart::Value::kMaxText) {
            refused.push_back(hart::Value::ofText(std::string(item.size + 1U, 'A')));
        }
        return refused;
    }
    case hart::Encoding::Date:
        return {hart::Value::ofText("2026-13-01"), hart::Value::of(3)};
    default:
        return {hart::Value::ofText("7"), hart::Value::of(-1), hart::Value::of(0.5),
                hart::Value::of(std::nan("")), hart::Value::of(4294967296.0)};
    }
}

// Encodes `values` by the walk and by the plan (after a few bytes already in the frame), then
// decodes every length of the bytes both ways, and encodes from a flat array of variables both
// ways: bytes, values and messages must agree.
void expectPlanAsWalk(const hart::ItemList& list, std::span<const hart::Value> values,
                      const hart::Context& where) {
    const hart::Plan plan(list);
    EXPECT_EQ(plan.length(), hart::wireLength(list));
    hart::Frame byWalk;
    byWalk.append(0xA5);
    byWalk.append(0x5A);
    hart::Frame byPlan = byWalk;
    const std::string walkError = errorOf([&] { hart::encode(list, values, byWalk, where); });
    EXPECT_EQ(errorOf([&] { plan.encode(values, byPlan, where); }), walkError);
    ASSERT_EQ(byPlan.count, byWalk.count);
    EXPECT_TRUE(std::ranges::equal(byPlan.data(), byWalk.data()));

    std::size_t highest = 0;
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.items[i].variable != hart::kNoVariable) {
            highest = std::max<std::size_t>(highest, list.items[i].variable);
        }
    }
    std::vector<hart::Value> variables(highest + 1);
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.items[i].variable != hart::kNoVariable) {
            variables[list.items[i].variable] = values[i];
        }
    }
    ArrayStore store(variables);
    hart::VariableValues compact(variables.size());
    for (std::size_t v = 0; v < variables.size(); ++v) {
        compact.set(v, variables[v]);
    }
    hart::Frame fromStore;
    hart::Frame fromArray;
    const std::string storeError =
        errorOf([&] { hart::encodeFrom(list, store, fromStore, where); });
    EXPECT_EQ(errorOf([&] { plan.encodeFrom(compact, fromArray, where, &store); }), storeError);
    ASSERT_EQ(fromArray.count, fromStore.count);
    EXPECT_TRUE(std::ranges::equal(fromArray.data(), fromStore.data()));
    if (!walkError.empty()) {
        return;
    }

    std::vector<std::uint8_t> data(byWalk.data().begin() + 2, byWalk.data().end());
    data.push_back(0xC3); // a byte after the layout, which both ignore
    const hart::Value untouched = hart::Value::ofText("untouched");
    for (std::size_t length = 0; length <= data.size(); ++length) {
        SCOPED_TRACE("decoding " + std::to_string(length) + " bytes");
        std::array<hart::Value, hart::kMaxItems> walkValues;
        walkValues.fill(untouched);
        std::array<hart::Value, hart::kMaxItems> planValues = walkValues;
        const std::span<const std::uint8_t> field(data.data(), length);
        const std::string error = errorOf([&] { hart::decode(list, field, walkValues, where); });
        EXPECT_EQ(errorOf([&] { plan.decode(field, planValues, where); }), error);
        for (std::size_t i = 0; i < walkValues.size(); ++i) {
            EXPECT_TRUE(identical(planValues[i], walkValues[i])) << "item " << i + 1;
        }
    }
}

// Calls `check(list, values, where)` for the request and the reply of every transaction of
// every command the component defines: with three sample values per item, then with each value
// the walk refuses, one item at a time. Returns the command numbers met.
template <class Check> std::set<std::uint8_t> forEveryTransaction(Check check) {
    const auto& defs = *live::definitions();
    std::vector<const hart::CommandLayout*> layouts;
    for (const auto& [number, known] : defs.commands) {
        layouts.push_back(&known.layout);
    }
    for (const auto& [key, known] : defs.indexed) {
        layouts.push_back(&known.layout);
    }
    std::set<std::uint8_t> commands;
    for (const hart::CommandLayout* layout : layouts) {
        commands.insert(layout->command);
        for (std::size_t t = 0; t < layout->count; ++t) {
            const auto& tr = layout->transactions[t];
            for (const auto& [list, part] : {
                     std::pair{&tr.request, "request"},
                     std::pair{&tr.reply,   "reply"  }
            }) {
                SCOPED_TRACE("command " + std::to_string(layout->command) + " transaction " +
                             std::to_string(tr.number) + " " + part);
                const hart::Context where{layout->command, tr.number, part};
                std::array<hart::Value, hart::kMaxItems> values{};
                for (int variant = 0; variant < 3; ++variant) {
                    for (std::size_t i = 0; i < list->count; ++i) {
                        values[i] = planSample(list->items[i], variant);
                    }
                    check(*list, std::span<const hart::Value>{values.data(), list->count}, where);
                }
                for (std::size_t i = 0; i < list->count; ++i) {
                    const hart::Value good = values[i];
                    for (const hart::Value& bad : refusedFor(list->items[i])) {
                        values[i] = bad;
                        check(*list, std::span<const hart::Value>{values.data(), list->count},
                              where);
                    }
                    values[i] = good;
                }
            }
        }
    }
    return commands;
}

TEST(Plan, EveryTransactionOfEveryCommandAsTheWalk) {
    EXPECT_EQ(forEveryTransaction(expectPlanAsWalk).size(), 29U);
}

// Layouts beyond the device's own: shared and overlapping masked bytes, widths past four
// bytes, and what the plan leaves to the walk (unresolved items, packed ASCII that is no
// multiple of four characters, a masked constant).
TEST(Plan, OddLayoutsAsTheWalk) {
    using E = hart::Encoding;
    struct Case {
        const char* name;
        std::vector<hart::Item> items;
    };
    const Case cases[] = {
        {"three items share a byte, a fourth overlaps and starts the next",
         {{.encoding = E::Unsigned, .size = 1, .mask = 0xC0, .variable = 0},
          {.encoding = E::Enumerated, .size = 1, .mask = 0x30, .variable = 1},
          {.encoding = E::BitEnumerated, .size = 1, .mask = 0x0F, .variable = 2},
          {.encoding = E::Index, .size = 1, .mask = 0x01, .variable = 3},
          {.encoding = E::Float, .size = 4, .variable = 4}}                       },
        {"masked bytes apart from each other by a whole item",
         {{.encoding = E::Unsigned, .size = 1, .mask = 0xF0, .variable = 0},
          {.encoding = E::Unsigned, .size = 2, .variable = 1},
          {.encoding = E::Unsigned, .size = 1, .mask = 0x0F, .variable = 2}}      },
        {"five and zero bytes wide",
         {{.encoding = E::Unsigned, .size = 5, .variable = 0},
          {.encoding = E::Unsigned, .size = 0, .variable = 1},
          {.encoding = E::Constant, .constant = 0x7E}}                            },
        {"an item without a variable",
         {{.encoding = E::Float, .size = 4}, {.encoding = E::Unsigned, .size = 2}}},
        {"a variable read twice",
         {{.encoding = E::Unsigned, .size = 2, .variable = 5},
          {.encoding = E::Unsigned, .size = 2, .variable = 5}}                    },
        {"an unresolved reference",
         {{.encoding = E::Unsigned, .size = 1, .variable = 0},
          {.encoding = E::Unresolved, .size = 0, .variable = 1}}                  },
        {"six packed characters",
         {{.encoding = E::PackedAscii, .size = 6, .variable = 0},
          {.encoding = E::Unsigned, .size = 1, .variable = 1}}                    },
        {"a masked constant",
         {{.encoding = E::Constant, .mask = 0xF0, .constant = 0x30},
          {.encoding = E::Unsigned, .size = 1, .mask = 0x0F, .variable = 1}}      },
        {"a date and the longest packed text",
         {{.encoding = E::Date, .size = 3, .variable = 0},
          {.encoding = E::PackedAscii, .size = 32, .variable = 1}}                },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hart::ItemList list;
        for (const auto& item : c.items) {
            list.add(item);
        }
        std::array<hart::Value, hart::kMaxItems> values{};
        for (int variant = 0; variant < 3; ++variant) {
            for (std::size_t i = 0; i < list.count; ++i) {
                values[i] = planSample(list.items[i], variant);
            }
            expectPlanAsWalk(list, {values.data(), list.count}, {9, 1, "reply"});
        }
        for (std::size_t i = 0; i < list.count; ++i) {
            for (const hart::Value& bad : refusedFor(list.items[i])) {
                std::array<hart::Value, hart::kMaxItems> refused = values;
                refused[i] = bad;
                expectPlanAsWalk(list, {refused.data(), list.count}, {9, 1, "reply"});
            }
        }
    }
}

TEST(Plan, FiveByteItemCarriesItsNumberInTheLowFourBytes) {
    hart::ItemList list;
    list.add({.encoding = hart::Encoding::Unsigned, .size = 5, .variable = 0});
    const hart::Plan plan(list);
    const std::array values{hart::Value::of(0x01020304)};
    hart::Frame frame;
    plan.encode(values, frame, {1, 0, "test"});
    EXPECT_TRUE(std::ranges::equal(frame.data(), std::array<std::uint8_t, 5>{0, 1, 2, 3, 4}));
}

// Spans shorter than the layout are refused instead of read or written past their end.
TEST(Plan, RefusesTooFewValuesAndVariables) {
    hart::ItemList list;
    list.add({.encoding = hart::Encoding::Unsigned, .size = 1, .variable = 7});
    list.add({.encoding = hart::Encoding::Unsigned, .size = 1, .variable = 2});
    const hart::Plan plan(list);
    std::array<hart::Value, 1> one{};
    hart::Frame frame;
    const std::array<std::uint8_t, 2> data{1, 2};
    EXPECT_EQ(errorOf([&] {
                  plan.encode(one, frame, {4, 0, "request"});
              }),
              "command 4, transaction 0, request: 1 values for 2 items");
    EXPECT_EQ(errorOf([&] {
                  plan.decode(data, one, {4, 0, "reply"});
              }),
              "command 4, transaction 0, reply: 1 values for 2 items");
    const hart::VariableValues variables(7);
    EXPECT_THROW(plan.encodeFrom(variables, frame, {4, 0, "reply"}), std::out_of_range);
    EXPECT_EQ(frame.count, 0);
}

// Written in place, a plan's items and the frame around them are the bytes the frame encoder
// gives for the same frame built in a hart::Frame, with the same messages; decoded into the
// compact form, each item is the value the walk gives, and a field that does not fit changes
// nothing.
void expectInPlaceAsFrame(const hart::ItemList& list, std::span<const hart::Value> values,
                          const hart::Context& where) {
    const hart::Plan plan(list);
    const hart::Address addresses[] = {hart::Address::shortForm(7),
                                       hart::Address::longForm({0x11, 0x07, 0x0A, 0x1B, 0x2C})};
    for (const hart::Address& address : addresses) {
        for (const int preambles : {0, 5}) {
            hart::Frame frame;
            frame.type = hart::FrameType::Reply;
            frame.address = address;
            frame.command = where.command;
            frame.append(0x42); // a byte before the items, as a device's status bytes
            const std::string frameError = errorOf([&] { plan.encode(values, frame, where); });
            std::vector<std::uint8_t> expected(preambles + hart::kMaxFrame);
            expected.resize(hart::encode(frame, preambles, expected));

            std::vector<std::uint8_t> wire(preambles + hart::kMaxFrame, 0xEE);
            hart::FrameWriter writer(wire, frame.type, address, where.command, preambles);
            writer.append(0x42);
            EXPECT_EQ(errorOf([&] { plan.encode(values, writer, where); }), frameError);
            wire.resize(writer.finish());
            EXPECT_EQ(wire, expected);
        }
    }
    std::vector<std::uint8_t> field;
    {
        hart::Frame frame;
        if (!errorOf([&] { hart::encode(list, values, frame, where); }).empty()) {
            return;
        }
        field.assign(frame.data().begin(), frame.data().end());
    }
    const hart::Value untouched = hart::Value::ofText("untouched");
    for (std::size_t length = 0; length <= field.size(); ++length) {
        SCOPED_TRACE("decoding " + std::to_string(length) + " bytes");
        std::array<hart::Value, hart::kMaxItems> walkValues;
        walkValues.fill(untouched);
        hart::DecodedValues compact;
        for (std::size_t i = 0; i < hart::kMaxItems; ++i) {
            compact.set(i, untouched);
        }
        const std::span<const std::uint8_t> data(field.data(), length);
        const std::string error = errorOf([&] { hart::decode(list, data, walkValues, where); });
        EXPECT_EQ(errorOf([&] { plan.decode(data, compact, where); }), error);
        for (std::size_t i = 0; i < hart::kMaxItems; ++i) {
            EXPECT_TRUE(identical(compact.value(i), walkValues[i])) << "item " << i + 1;
        }
    }
}

TEST(Plan, EveryTransactionWrittenInPlaceAndDecodedCompactAsTheFrame) {
    EXPECT_EQ(forEveryTransaction(expectInPlaceAsFrame).size(), 29U);
}

// The walk's layouts written in place (what no step carries, shared masked bytes, the longest
// text), and data past a frame's 255 bytes or its caller's buffer refused as the frame refuses it.
TEST(Plan, OddLayoutsWrittenInPlaceAndTooLongDataRefused) {
    using E = hart::Encoding;
    hart::ItemList odd;
    odd.add({.encoding = E::Unsigned, .size = 1, .mask = 0xC0, .variable = 0});
    odd.add({.encoding = E::Enumerated, .size = 1, .mask = 0x30, .variable = 1});
    odd.add({.encoding = E::PackedAscii, .size = 6, .variable = 2});
    odd.add({.encoding = E::Date, .size = 3, .variable = 3});
    odd.add({.encoding = E::PackedAscii, .size = 32, .variable = 4});
    odd.add({.encoding = E::Unsigned, .size = 5, .variable = 5});
    std::array<hart::Value, hart::kMaxItems> values{};
    for (int variant = 0; variant < 3; ++variant) {
        for (std::size_t i = 0; i < odd.count; ++i) {
            values[i] = planSample(odd.items[i], variant);
        }
        expectInPlaceAsFrame(odd, {values.data(), odd.count}, {9, 1, "reply"});
    }

    hart::ItemList floats;
    for (std::size_t i = 0; i < hart::kMaxItems; ++i) {
        floats.add({.encoding = E::Float, .size = 4, .variable = static_cast<std::uint16_t>(i)});
    }
    const hart::Plan plan(floats);
    const std::array<hart::Value, hart::kMaxItems> numbers{};
    std::array<std::uint8_t, hart::kMaxFrame> wire{};
    hart::FrameWriter full(wire, hart::FrameType::Reply, hart::Address::shortForm(0), 9);
    full.append(std::vector<std::uint8_t>(250, 0));
    EXPECT_EQ(errorOf([&] {
                  plan.encode(numbers, full, {9, 1, "reply"});
              }),
              "command 9, transaction 1, reply: 64 data bytes do not fit a frame");
    EXPECT_EQ(full.count(), 250U);
    EXPECT_THROW(full.append(std::vector<std::uint8_t>(6, 0)), hart::FrameError);

    std::array<std::uint8_t, 40> small{};
    hart::FrameWriter cramped(small, hart::FrameType::Reply, hart::Address::shortForm(0), 9);
    EXPECT_THROW(plan.encode(numbers, cramped, {9, 1, "reply"}), hart::FrameError);
    EXPECT_EQ(cramped.count(), 0U);
    std::array<std::uint8_t, 4> tiny{}; // a short header and no check byte
    EXPECT_THROW(hart::FrameWriter(tiny, hart::FrameType::Reply, hart::Address::shortForm(0), 9),
                 hart::FrameError);
}

} // namespace