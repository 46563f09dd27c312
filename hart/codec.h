// The data-field codec driven by a command's computed definition: each transaction's request
// and reply are ordered lists of items (constants, or variables with their wire encoding),
// and one generic walk turns current values into bytes and bytes back into values. Layouts
// and values are held inline, so that a device answering requests allocates nothing per frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hart/frame.h"

namespace hart {

// How an item travels, after the variable's TypeCode.
enum class Encoding : std::uint8_t {
    Constant,      // a fixed byte of the layout
    Float,         // IEEE-754 single, big-endian
    Unsigned,      // big-endian of `size` bytes
    Enumerated,    // as Unsigned
    BitEnumerated, // as Unsigned
    Index,         // as Unsigned: selects the array element of later items
    PackedAscii,   // 4 characters in 3 bytes, 6 bits each
    Date,          // day, month, year - 1900
    Unresolved,    // a reference the definition could not resolve: no width is known
};

// The variable-type codes of the host contract and the encoding each stands for.
Encoding encodingOfType(std::int32_t typeCode);
std::string_view encodingName(Encoding encoding);

inline constexpr std::uint16_t kNoVariable = 0xFFFF;

struct Item {
    Encoding encoding = Encoding::Constant;
    // Bytes on the wire (whole items), or characters for packed ASCII.
    std::uint8_t size = 1;
    // 0: whole bytes; otherwise the bits of one byte, shared with neighbouring masked items.
    std::uint8_t mask = 0;
    std::uint8_t constant = 0;
    std::uint16_t variable = kNoVariable;
    bool isIndex = false;
    bool isInfo = false;
};

// Bytes one item takes by itself (a masked item counts its shared byte once, see wireLength).
std::size_t itemBytes(const Item& item);

inline constexpr std::size_t kMaxItems = 16;

struct ItemList {
    std::array<Item, kMaxItems> items{};
    std::uint8_t count = 0;
    [[nodiscard]] std::span<const Item> view() const { return {items.data(), count}; }
    // Throws CodecError when the list is full.
    void add(const Item& item);
};

// Bytes the whole list takes on the wire.
std::size_t wireLength(const ItemList& list);

// Where each item of a list starts in the data field (masked neighbours share one byte), and
// the bytes the whole list takes.
struct ItemOffsets {
    std::array<std::uint16_t, kMaxItems> at{};
    std::size_t length = 0;
};
ItemOffsets offsetsOf(const ItemList& list);

struct TransactionLayout {
    std::int16_t number = 0;
    ItemList request;
    ItemList reply;
};

inline constexpr std::size_t kMaxTransactions = 4;

struct CommandLayout {
    std::uint8_t command = 0;
    std::int32_t operation = 0;
    std::array<TransactionLayout, kMaxTransactions> transactions{};
    std::uint8_t count = 0;
    // The transaction with that number, or nullptr.
    [[nodiscard]] const TransactionLayout* transaction(std::int16_t number) const;
    // What a send without a transaction number uses: the first transaction.
    [[nodiscard]] const TransactionLayout& standard() const { return transactions[0]; }
};

// One value as the codec carries it: a number, or a text (packed ASCII, or a date written
// "YYYY-MM-DD"). Fixed size: no heap.
struct Value {
    static constexpr std::size_t kMaxText = 32;
    double number = 0;
    bool isText = false;
    std::uint8_t length = 0;
    std::array<char, kMaxText> chars{};

    static Value of(double n) {
        Value v;
        v.number = n;
        return v;
    }
    // Throws CodecError for more than kMaxText characters.
    static Value ofText(std::string_view text);
    [[nodiscard]] std::string_view text() const { return {chars.data(), length}; }
    friend bool operator==(const Value& a, const Value& b);
};

// The values of one decoded list, kept compact: a number per item, and the texts (packed
// ASCII, dates) apart, so that decoding a number writes one double instead of a whole Value.
struct DecodedValues {
    struct Text {
        std::uint8_t length = 0;
        std::array<char, Value::kMaxText> chars{};
    };
    std::array<double, kMaxItems> numbers{};
    // Bit i set: item i is a text, held in texts[i] (its number is 0).
    std::uint16_t textItems = 0;
    std::array<Text, kMaxItems> texts{};

    [[nodiscard]] bool isText(std::size_t item) const { return ((textItems >> item) & 1U) != 0; }
    [[nodiscard]] std::string_view text(std::size_t item) const {
        return {texts[item].chars.data(), texts[item].length};
    }
    // Item `item` as a Value, exactly as hart::decode gives it.
    [[nodiscard]] Value value(std::size_t item) const;
    void set(std::size_t item, const Value& v);
};

// A store's values by variable number, kept compact as DecodedValues keeps decoded items: a
// number per variable, a flag for the variables that hold a text, and the texts apart, so that a
// plan encoding from them reads one double and one flag per item instead of a whole Value. Sized
// once: setting a value allocates nothing.
class VariableValues {
  public:
    VariableValues() = default;
    explicit VariableValues(std::size_t count) : numbers_(count), texts_(count), isText_(count) {}

    [[nodiscard]] std::size_t size() const { return numbers_.size(); }
    // Variable `v` as it was set (a number as Value::of gives it); a `v` past the end is a
    // std::out_of_range, as from std::vector::at.
    [[nodiscard]] Value get(std::size_t v) const;
    void set(std::size_t v, const Value& value);

    [[nodiscard]] double number(std::size_t v) const { return numbers_[v]; }
    // As set(v, Value::of(n)).
    void setNumber(std::size_t v, double n) {
        numbers_[v] = n;
        isText_[v] = 0;
    }
    [[nodiscard]] bool isText(std::size_t v) const { return isText_[v] != 0; }
    // The text variable `v` holds; empty for a number.
    [[nodiscard]] std::string_view text(std::size_t v) const {
        return isText(v) ? std::string_view(texts_[v].chars.data(), texts_[v].length)
                         : std::string_view();
    }

    // The arrays a plan reads, by variable number.
    [[nodiscard]] const double* numbers() const { return numbers_.data(); }
    [[nodiscard]] const std::uint8_t* textFlags() const { return isText_.data(); }

  private:
    std::vector<double> numbers_;
    std::vector<DecodedValues::Text> texts_; // meaningful where isText_ is set
    std::vector<std::uint8_t> isText_;       // 1: the variable holds a text
};

// A bad value for an item or a reply that does not fit its layout; the message names the
// command, the transaction and the item.
class CodecError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where values come from and go to: a host's parameter cache or a device's variables, keyed by
// the variable numbers of the layouts.
class ValueStore {
  public:
    ValueStore() = default;
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;
    virtual ~ValueStore() = default;
    [[nodiscard]] virtual Value get(std::uint16_t variable) const = 0;
    virtual void set(std::uint16_t variable, const Value& value) = 0;
    // For messages only.
    [[nodiscard]] virtual std::string name(std::uint16_t variable) const = 0;
};

// Which command and transaction a list belongs to, for messages.
struct Context {
    std::uint8_t command = 0;
    std::int16_t transaction = 0;
    const char* part = "reply";
};

// Packed ASCII: `chars` characters (a multiple of 4) into chars * 3 / 4 bytes; shorter text is
// padded with spaces, lower case is sent as upper case, characters outside the 6-bit set are a
// CodecError.
void packAscii(std::string_view text, std::size_t chars, std::span<std::uint8_t> out);
// The same without the exception: false where packAscii throws (`out` may be partly written).
bool tryPackAscii(std::string_view text, std::size_t chars, std::span<std::uint8_t> out) noexcept;
// The text of packed bytes, trailing spaces removed.
std::string unpackAscii(std::span<const std::uint8_t> bytes);

// Date text "YYYY-MM-DD" to day, month, year - 1900 and back; a text that is no such date is a
// CodecError.
std::array<std::uint8_t, 3> packDate(std::string_view text);
std::string unpackDate(std::span<const std::uint8_t> bytes);

// Appends the items of `list`, with `values[i]` for item i (constants use their own byte).
void encode(const ItemList& list, std::span<const Value> values, Frame& out, const Context& where,
            const ValueStore* names = nullptr);
// Reads the items of `list` from `data` into `values`; a `data` shorter than the layout is a
// CodecError naming the first item that does not fit. Bytes after the layout are ignored.
void decode(const ItemList& list, std::span<const std::uint8_t> data, std::span<Value> values,
            const Context& where, const ValueStore* names = nullptr);

// The same into a frame written in place; a list that does not fit `out`'s bytes is a
// FrameError.
void encode(const ItemList& list, std::span<const Value> values, FrameWriter& out,
            const Context& where, const ValueStore* names = nullptr);

// The same from and into a store. decodeInto changes no value unless the whole layout fits.
void encodeFrom(const ItemList& list, const ValueStore& store, Frame& out, const Context& where);
void decodeInto(const ItemList& list, std::span<const std::uint8_t> data, ValueStore& store,
                const Context& where);

} // namespace hart
