/*
 * Implements the component's automation collection and the case-blind key comparison it uses.
 * Elements are kept in a vector of entries, each holding an optional key and its item, in the
 * order callers placed them. find turns an index Variant, either a key string or a 1-based
 * position, into a 0-based slot, or throws host::Error with the language's run-time error number;
 * Add, Item and Remove all go through it. Keys are equal when their units match after each unit is
 * mapped to its small letter through a fixed table of ranges.
 */
#include "dd/common/collection.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/run_time_errors.h"

namespace dd {

namespace {

using host::RunTimeError;
using host::runTimeError;

// Capital letters and the distance to their small letters. Parity: 0 every code in the range,
// 2 only the even ones, 1 only the odd ones (Latin Extended-A alternates capital and small).
struct CaseRange {
    char16_t first;
    char16_t last;
    char16_t toSmall;
    int parity;
};
// Example: 0x0100 is even and its range has parity 2, so it maps to 0x0101; 0x0101 is odd, so it
// is left as it is. 0x0400 plus 80 gives 0x0450. The first range that matches wins.
constexpr std::array kCapitals{
    CaseRange{u'A',   u'Z',   32, 0},
    CaseRange{0x00C0, 0x00D6, 32, 0},
    CaseRange{0x00D8, 0x00DE, 32, 0},
    CaseRange{0x0100, 0x012F, 1,  2},
    CaseRange{0x0132, 0x0137, 1,  2},
    CaseRange{0x0139, 0x0148, 1,  1},
    CaseRange{0x014A, 0x0177, 1,  2},
    CaseRange{0x0179, 0x017E, 1,  1},
    CaseRange{0x0391, 0x03A1, 32, 0},
    CaseRange{0x03A3, 0x03AB, 32, 0},
    CaseRange{0x0400, 0x040F, 80, 0},
    CaseRange{0x0410, 0x042F, 32, 0},
};

char16_t small(char16_t c) noexcept {
    if (c == 0x0178) {
        return 0x00FF; // the one capital far from its small letter
    }
    for (const CaseRange& r : kCapitals) {
        // `parity % 2` is 0 for parity 2, which selects even codes, and 1 for parity 1, which
        // selects odd ones. Parity 0 skips the test.
        if (c >= r.first && c <= r.last && (r.parity == 0 || c % 2 == r.parity % 2)) {
            return static_cast<char16_t>(c + r.toSmall);
        }
    }
    // Small letters and any unit outside the table come back unchanged, so they compare exactly.
    return c;
}

[[noreturn]] void raise(RunTimeError number, std::u16string text) {
    throw host::Error(runTimeError(number), std::move(text));
}

// Digits are produced least significant first, each inserted at the front: 12 gives "2", then
// "12". The do-while yields "0" for zero.
std::u16string decimal(std::size_t n) {
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return out;
}

// Tested on the dereferenced value, so an Empty seen through deref also counts as left out.
bool given(const host::Variant& v) {
    return !v.deref().holds<host::Empty>();
}

} // namespace

bool sameKey(std::u16string_view a, std::u16string_view b) noexcept {
    // The mapping is one unit to one unit, so keys of different lengths can never match.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return small(x) == small(y); });
}

std::size_t Collection::find(const host::Variant& index) const {
    const host::Variant& i = index.deref();
    if (i.holds<std::u16string>()) {
        const std::u16string& key = i.as<std::u16string>();
        for (std::size_t n = 0; n < items_.size(); ++n) {
            // Entries without a key are skipped. The first match is returned; Add refuses
            // duplicate keys, so there is at most one.
            if (items_[n].key && sameKey(*items_[n].key, key)) {
                return n;
            }
        }
        raise(RunTimeError::InvalidProcedureCall,
              u"Invalid procedure call or argument: no element of the collection has the key \"" +
                  key + u"\"");
    }
    using K = host::Variant::Kind;
    const K kind = i.kind();
    // Null, objects and arrays are refused here, before number() is asked for a numeric value.
    if (kind == K::Null || kind == K::Object || kind == K::I4Array) {
        raise(RunTimeError::TypeMismatch,
              u"Type mismatch: an element is named by a position or a key (a string)");
    }
    // A position is a whole number from 1 to Count. NaN, an infinity or a fraction is refused
    // like a position outside the collection; it is never rounded.
    const double position = i.number();
    // Example with Count 3: 2.0 gives slot 1; 2.5 fails the floor test; 0 and 4 fail the range.
    // The negated form also rejects any value for which both comparisons are false.
    if (!(position >= 1 && position <= static_cast<double>(items_.size())) ||
        position != std::floor(position)) {
        raise(RunTimeError::SubscriptOutOfRange,
              items_.empty()
                  ? std::u16string(u"Subscript out of range: the collection is empty")
                  : u"Subscript out of range: a position must be a whole number from 1 to " +
                        decimal(items_.size()));
    }
    return static_cast<std::size_t>(position) - 1;
}

void Collection::Add(const host::Variant& item, const host::Variant& key) {
    Add(item, key, host::Empty{}, host::Empty{});
}

void Collection::Add(const host::Variant& item, const host::Variant& key,
                     const host::Variant& before, const host::Variant& after) {
    // The key is checked before Before and After, so a duplicate key or a non-string key is
    // reported even when Before and After are both given.
    const host::Variant& k = key.deref();
    std::optional<std::u16string> name;
    if (k.holds<std::u16string>()) {
        name = k.as<std::u16string>();
        for (const Entry& entry : items_) {
            if (entry.key && sameKey(*entry.key, *name)) {
                raise(RunTimeError::KeyAlreadyAssociated,
                      u"This key is already associated with an element of this collection: \"" +
                          *name + u"\"");
            }
        }
    } else if (!k.holds<host::Empty>()) {
        raise(RunTimeError::TypeMismatch, u"Type mismatch: a collection key must be a string");
    }
    if (given(before) && given(after)) {
        raise(RunTimeError::InvalidProcedureCall,
              u"Invalid procedure call or argument: Before and After cannot both be given");
    }
    // With neither given, the element is appended. Example with 3 elements: After 3 gives slot 2 +
    // 1 = 3, which appends; Before 1 gives slot 0, which puts the element first.
    std::size_t at = items_.size();
    if (given(before)) {
        at = find(before);
    } else if (given(after)) {
        at = find(after) + 1;
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{std::move(name), item});
}

host::Variant Collection::Item(const host::Variant& index) {
    // No bounds check is needed: find returns a valid slot or throws.
    return items_[find(index)].item;
}

void Collection::Remove(const host::Variant& index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(find(index)));
}

std::int32_t Collection::get_Count() {
    return static_cast<std::int32_t>(items_.size());
}

std::vector<host::Variant> Collection::Enumerate() {
    // Only the items are returned, in stored order; keys are left out.
    std::vector<host::Variant> out;
    out.reserve(items_.size());
    for (const Entry& entry : items_) {
        out.push_back(entry.item);
    }
    return out;
}

} // namespace dd
