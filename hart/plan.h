// A list of items compiled once into flat steps (byte offset, width, mask, the value each step
// reads or writes), grouped by what they do, so that the bytes of a frame are built and read
// without walking the layout or asking a ValueStore per item. A plan gives exactly what the generic
// walk of its list gives: the same bytes, the same values and, when something does not fit, the
// same CodecError (it hands those cases to the walk, which names the command, transaction and
// item).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "hart/codec.h"

namespace hart {

class Plan {
  public:
    // The plan of an empty list.
    Plan() = default;
    explicit Plan(const ItemList& list);

    [[nodiscard]] const ItemList& list() const { return list_; }
    // Bytes the list takes on the wire.
    [[nodiscard]] std::size_t length() const { return length_; }

    // As hart::encode of the list: `values[i]` for item i. An empty list (a request without
    // data, the commonest) returns at once, without a call.
    void encode(std::span<const Value> values, Frame& out, const Context& where,
                const ValueStore* names = nullptr) const {
        if (list_.count != 0) {
            encodeItems(values, out, where, names);
        }
    }
    // As hart::encodeFrom of the list, from a store's values by variable number; a variable
    // past the end of `variables` is a std::out_of_range.
    void encodeFrom(const VariableValues& variables, Frame& out, const Context& where,
                    const ValueStore* names = nullptr) const;
    // As hart::decode of the list: item i into `values[i]`; changes no value unless the whole
    // layout fits.
    void decode(std::span<const std::uint8_t> data, std::span<Value> values, const Context& where,
                const ValueStore* names = nullptr) const {
        if (list_.count != 0) {
            decodeItems(data, values, where, names);
        }
    }

    // The same straight into the bytes of a frame being written, the check byte taken as the
    // steps write. Where the bytes do not fit `out` (but do fit a frame) it throws FrameError.
    void encode(std::span<const Value> values, FrameWriter& out, const Context& where,
                const ValueStore* names = nullptr) const {
        if (list_.count != 0) {
            encodeItems(values, out, where, names);
        }
    }
    void encodeFrom(const VariableValues& variables, FrameWriter& out, const Context& where,
                    const ValueStore* names = nullptr) const;
    // As decode, into the compact form: item i's number into `out.numbers[i]`, its text into
    // `out.texts[i]`; the values of `out` past the list are left as they were.
    void decode(std::span<const std::uint8_t> data, DecodedValues& out, const Context& where,
                const ValueStore* names = nullptr) const;

  private:
    template <class Out>
    void encodeItems(std::span<const Value> values, Out& out, const Context& where,
                     const ValueStore* names) const;
    template <class Out>
    void encodeFromInto(const VariableValues& variables, Out& out, const Context& where,
                        const ValueStore* names) const;
    void decodeItems(std::span<const std::uint8_t> data, std::span<Value> values,
                     const Context& where, const ValueStore* names) const;

    // Byte: a whole number in one byte; Whole: in any other width. The operations from Whole on
    // are rarer (most replies carry bytes and floats) and run in functions of their own.
    enum class Op : std::uint8_t { Constant, Float, Byte, Whole, Masked, PackedAscii, Date };
    static constexpr std::size_t kOps = 7;
    static constexpr std::uint8_t kRareOps = 0xFFU & (0xFFU << static_cast<unsigned>(Op::Whole));
    struct Step {
        Op op = Op::Constant;
        std::uint8_t item = 0;  // the item's position in the list
        std::uint8_t width = 0; // bytes on the wire; characters for packed ASCII
        std::uint8_t mask = 0;
        std::uint8_t shift = 0;    // moves a masked value to the low end of its mask
        bool startsByte = false;   // the first masked item of a shared byte stores, later ones OR
        std::uint8_t constant = 0; // the byte of a constant item
        std::uint16_t offset = 0;  // in the data field
        std::uint16_t variable = kNoVariable;
    };
    // The steps by operation, with the bounds of each run copied out of the plan: a byte stored
    // through a frame may alias the plan, and the compiler would read them again after each store.
    struct Runs {
        const Step* steps;
        std::array<std::uint8_t, kOps + 1> bounds;
        std::uint8_t used; // bit i: the run of operation i has steps

        // Calls `f` for each step of `op`'s run, in the order of their items, until it returns
        // false; false then. A run without steps costs one bit test: its bounds are not read.
        template <class F> [[gnu::always_inline]] bool all(Op op, F&& f) const {
            const auto at = static_cast<std::size_t>(op);
            if (((used >> at) & 1U) == 0) {
                return true;
            }
            for (const Step* s = steps + bounds[at]; s != steps + bounds[at + 1]; ++s) {
                if (!f(*s)) {
                    return false;
                }
            }
            return true;
        }
        template <class F> [[gnu::always_inline]] void each(Op op, F&& f) const {
            all(op, [&](const Step& s) {
                f(s);
                return true;
            });
        }
    };
    [[nodiscard]] Runs runs() const { return {steps_.data(), runs_, used_}; }

    // Runs the steps into `to`, taking each step's value from `from` (see plan.cpp); false
    // where the walk would refuse a value. `check` gets the XOR of the bytes written.
    template <class Source>
    [[gnu::always_inline]] inline bool encodeSteps(std::uint8_t* to, const Source& from,
                                                   std::uint8_t& check) const;
    // The same for the rarer operations, XORing into `x`; apart, so that the common ones keep
    // their values in registers and a plan without rare steps pays one test.
    template <class Source>
    [[gnu::noinline]] bool encodeRareSteps(std::uint8_t* to, const Source& from,
                                           std::uint32_t& x) const;
    // Decoding the rarer operations, into values or the compact form.
    [[gnu::noinline]] void decodeRareSteps(const std::uint8_t* from, Value* to) const;
    [[gnu::noinline]] void decodeRareSteps(const std::uint8_t* from, DecodedValues& out) const;
    // What the steps cannot write, written by the walk (which names what does not fit). Kept
    // out of the steps' functions, so that they need no room for its values on the stack.
    template <class Out>
    [[gnu::noinline]] void encodeFromByWalk(const VariableValues& variables, Out& out,
                                            const Context& where, const ValueStore* names) const;
    [[gnu::noinline]] void decodeByWalk(std::span<const std::uint8_t> data, DecodedValues& out,
                                        const Context& where, const ValueStore* names) const;

    ItemList list_;
    // Grouped by operation, so that each run is a loop of its own without a dispatch per item:
    // items write and read bytes of their own, in any order. Masked items sharing a byte keep
    // their order within their run.
    std::array<Step, kMaxItems> steps_{};
    std::array<std::uint8_t, kOps + 1> runs_{};
    std::uint8_t used_ = 0; // bit i: the run of operation i has steps
    std::uint16_t length_ = 0;
    // Bytes decoding needs: the end of the last item, a masked item counting its one byte.
    std::uint16_t needed_ = 0;
    // One more than the highest variable an item reads.
    std::uint16_t variables_ = 0;
    // Bit i set: item i decodes to a text.
    std::uint16_t textItems_ = 0;
    // Every step that reads a value reads a variable (items without one read an empty value).
    bool everyValueIsAVariable_ = true;
    // An item no step carries (an unresolved reference, or an odd combination of encoding, mask
    // and size): the plan leaves the whole list to the generic walk.
    bool walkOnly_ = false;
};

// Both parts of one transaction, compiled once.
struct TransactionPlan {
    TransactionPlan() = default;
    explicit TransactionPlan(const TransactionLayout& t) : request(t.request), reply(t.reply) {}
    Plan request;
    Plan reply;
};

} // namespace hart
