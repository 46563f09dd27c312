// Finds a row of a constant item table by its exact name in O(log n). The index is sorted at
// compile time; a duplicate name does not compile, and neither does a row without a name: a
// std::array declared with more rows than its initialiser lists value-initialises the rest,
// so a table whose count is wrong fails here.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace dd {

template <std::size_t N> class NameIndex {
  public:
    consteval explicit NameIndex(const std::array<std::u16string_view, N>& names) {
        if (!everyNameGiven(names)) {
            throw "a table row without a name: the table declares more rows than it lists";
        }
        for (std::size_t i = 0; i < N; ++i) {
            entries_[i] = Entry{names[i], i};
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        for (std::size_t i = 1; i < N; ++i) {
            if (entries_[i - 1].name == entries_[i].name) {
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
        const auto* it =
            std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& e, std::u16string_view n) { return e.name < n; });
        if (it == entries_.end() || it->name != name) {
            return std::nullopt;
        }
        return it->row;
    }

  private:
    struct Entry {
        std::u16string_view name;
        std::size_t row = 0;
    };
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
