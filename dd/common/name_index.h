// Finds a row of a constant item table by its exact name in O(log n). The index is sorted at
// compile time by a key of each name (its length, its first and its last four units): a step
// of the search compares numbers, where comparing names unit by unit would walk the long
// prefixes many of this device's names share ("xmtr_specific_status_", "__QMX__"); only names
// of the same key compare their units. A duplicate name does not compile, and neither does a
// row without a name: a std::array declared with more rows than its initialiser lists
// value-initialises the rest, so a table whose count is wrong fails here.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

namespace dd {

template <std::size_t N> class NameIndex {
  public:
    consteval explicit NameIndex(const std::array<std::u16string_view, N>& names) {
        if (!everyNameGiven(names)) {
            throw "a table row without a name: the table declares more rows than it lists";
        }
        for (std::size_t i = 0; i < N; ++i) {
            entries_[i] = Entry{Key::of(names[i]), names[i], i};
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return before(a, b.key, b.name); });
        for (std::size_t i = 1; i < N; ++i) {
            if (same(entries_[i - 1].name, entries_[i].name)) {
                throw "duplicate item name in a table";
            }
        }
    }

    static constexpr bool everyNameGiven(const std::array<std::u16string_view, N>& names) {
        return std::none_of(names.begin(), names.end(),
                            [](std::u16string_view name) { return name.empty(); });
    }

    // Binary comparison of the UTF-16 code units: exact and case-sensitive.
    [[nodiscard]] constexpr std::optional<std::size_t> find(std::u16string_view name) const {
        const Key key = Key::of(name);
        const auto* it = std::lower_bound(
            entries_.begin(), entries_.end(), name,
            [&key](const Entry& e, std::u16string_view n) { return before(e, key, n); });
        if (it == entries_.end() || !same(it->name, name)) {
            return std::nullopt;
        }
        return it->row;
    }

  private:
    struct Key {
        std::size_t size = 0;
        std::uint64_t head = 0; // the first four units
        std::uint64_t tail = 0; // the last four units (the first four of a shorter name)

        static constexpr Key of(std::u16string_view name) {
            const std::size_t last = name.size() < 4 ? 0 : name.size() - 4;
            return Key{name.size(), fourUnits(name, 0), fourUnits(name, last)};
        }
        // Four units as the little-endian word they make in memory (missing units are 0): read
        // at once at run time, computed unit by unit while compiling.
        static constexpr std::uint64_t fourUnits(std::u16string_view name, std::size_t from) {
            if (!std::is_constant_evaluated() && std::endian::native == std::endian::little &&
                name.size() >= from + 4) {
                std::uint64_t word = 0;
                std::memcpy(&word, name.data() + from, sizeof word);
                return word;
            }
            std::uint64_t units = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const std::uint64_t unit = from + i < name.size() ? name[from + i] : 0U;
                units |= unit << (16U * i);
            }
            return units;
        }
    };
    struct Entry {
        Key key;
        std::u16string_view name;
        std::size_t row = 0;
    };

    // The order of the index: by key, then by the units of names that share a key.
    static constexpr bool before(const Entry& e, const Key& key, std::u16string_view name) {
        if (e.key.size != key.size) {
            return e.key.size < key.size;
        }
        if (e.key.head != key.head) {
            return e.key.head < key.head;
        }
        if (e.key.tail != key.tail) {
            return e.key.tail < key.tail;
        }
        return !same(e.name, name) && e.name < name;
    }
    // Equal names are equal bytes; at run time they are compared as bytes in one go.
    static constexpr bool same(std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        if (std::is_constant_evaluated() || a.empty()) {
            return a == b;
        }
        return std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
    }
    std::array<Entry, N> entries_{};
};

// The names of a table of rows that each have a `name` member.
template <class Row, std::size_t N>
consteval std::array<std::u16string_view, N> namesOf(const std::array<Row, N>& rows) {
    std::array<std::u16string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = rows[i].name;
    }
    return names;
}

// Whether every row of the table has a name: false when the declared count exceeds the rows.
template <class Row, std::size_t N> consteval bool everyRowNamed(const std::array<Row, N>& rows) {
    return NameIndex<N>::everyNameGiven(namesOf(rows));
}

// The index of a table of rows that each have a `name` member.
template <class Row, std::size_t N>
consteval NameIndex<N> indexByName(const std::array<Row, N>& rows) {
    return NameIndex<N>(namesOf(rows));
}

// The check fails on a table that declares three rows and lists two. (Declaring kVariables
// as std::array<Row, 127> stops the build in indexByName with "a table row without a name".)
namespace name_index_check {
struct NamedRow {
    std::u16string_view name;
};
static_assert(!everyRowNamed(std::array<NamedRow, 3>{
    {{u"a"}, {u"b"}}
}));
static_assert(everyRowNamed(std::array<NamedRow, 2>{
    {{u"a"}, {u"b"}}
}));
} // namespace name_index_check

} // namespace dd
