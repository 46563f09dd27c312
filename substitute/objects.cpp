/*
 * Implements the host-object members that do more than keep a field. The constructors create each
 * item's owned sub-objects through host::make with the same recorder. The Value read asks the host
 * for the variable's current value, the byte buffer converts between bytes and text, and a
 * hand-written collection holds item references. Served members record their access through the
 * recorder, and a bad buffer or collection index throws host::Error with kInvalidArg.
 */
#include "substitute/objects.h"

#include <cmath>

#include "substitute/host.h"

namespace substitute {

Variable::Variable(const RecorderRef& r, Host* host)
    : Item(r), classes(host::make<ClassSet>(r)), type(host::make<VariableType>(r)), host_(host) {}

Variant Variable::serve(Tag<"Value">) {
    rec().enter();
    // A Variable built without a host reads as an empty Variant. The value is recorded after it is
    // fetched, so the journal holds what was returned.
    Variant v = host_ != nullptr ? host_->value(name()) : Variant();
    rec().record(*this, "Value", Access::Get, &v);
    return v;
}

Command::Command(const RecorderRef& r)
    : Item(r), transactions(host::make<TransactionList>(r)),
      responseCodes(host::make<ResponseCodeList>(r)) {}

ItemArray::ItemArray(const RecorderRef& r) : Item(r), elements(host::make<ArrayElementList>(r)) {}

ItemCollection::ItemCollection(const RecorderRef& r)
    : Item(r), members(host::make<CollectionMemberList>(r)) {}

Method::Method(const RecorderRef& r) : Item(r), classes(host::make<MethodClassSet>(r)) {}

void ByteArray::keep(Tag<"Size">, std::int32_t s) {
    if (s < 0) {
        throw host::Error(host::kInvalidArg, u"A buffer size cannot be negative");
    }
    // Resizing zeroes every byte, so contents set before Size are lost; a size of zero leaves an
    // empty buffer.
    bytes.assign(static_cast<std::size_t>(s), 0);
}

std::u16string ByteArray::give(Tag<"Text">) const {
    std::u16string text;
    for (const auto b : bytes) {
        // Reading stops at the first zero byte, or at the end of the buffer if there is none. Each
        // byte widens to one char16_t, so only code units 0 to 255 come back.
        if (b == 0) {
            break;
        }
        text += static_cast<char16_t>(b);
    }
    return text;
}

void ByteArray::keep(Tag<"Text">, std::u16string_view t) {
    // Clearing first means a shorter text leaves no old bytes behind; the buffer length itself
    // never changes here.
    std::fill(bytes.begin(), bytes.end(), 0);
    for (std::size_t i = 0; i < t.size() && i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(t[i] & 0xFF);
    }
}

std::uint8_t ByteArray::serve(Tag<"Element">, std::int32_t i) {
    rec().enter();
    // With a size of 4, indexes 0 to 3 pass, while -1 and 4 throw before anything is logged.
    if (i < 0 || static_cast<std::size_t>(i) >= bytes.size()) {
        throw host::Error(host::kInvalidArg, u"Buffer index out of range");
    }
    rec().log(*this, "Element", Access::Get, {i}, bytes[static_cast<std::size_t>(i)]);
    return bytes[static_cast<std::size_t>(i)];
}

void ItemRefCollection::Add(const Variant& item, const Variant& /*key*/) {
    rec().call(*this, "Add", {item});
    // The key is ignored and only the item goes into the journal, which is written before require
    // checks that the object is an ItemRef.
    items.push_back(host::require<host::ItemRef>(item.object(), "Item"));
}

Variant ItemRefCollection::Item(const Variant& index) {
    const double i = index.number();
    // The index is 1-based and must be whole: for three items, 1, 2 and 3 pass, while 0, 4 and 2.5
    // throw. The negated range test also turns away NaN.
    if (!(i >= 1 && i <= static_cast<double>(items.size())) || i != std::floor(i)) {
        throw host::Error(host::kInvalidArg, u"Collection index out of range");
    }
    return rec().call(*this, "Item", {index}, Variant(items[static_cast<std::size_t>(i) - 1]));
}

std::int32_t ItemRefCollection::get_Count() {
    return rec().get(*this, "Count", static_cast<std::int32_t>(items.size()));
}

std::vector<Variant> ItemRefCollection::Enumerate() {
    // Enumeration journals a read of _NewEnum carrying the count, then returns every item wrapped
    // as a Variant in Add order.
    rec().get(*this, "_NewEnum", static_cast<std::int32_t>(items.size()));
    return {items.begin(), items.end()};
}

} // namespace substitute
