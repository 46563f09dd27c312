// The Booleans a host object keeps by code (ClassSet.Flag(code), Variable.Handling(code),
// MenuItem.Qualifier(code)), in code order, read and written as a map from code to value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace substitute {

// A set holds a few codes, mostly set in rising order: they live in one sorted vector that
// takes its room once, where a map made a node for every flag the walk sets.
class FlagSet {
  public:
    using value_type = std::pair<std::int32_t, bool>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    FlagSet() = default;
    // The first value given for a code counts, as in a map made from the same list.
    FlagSet(std::initializer_list<value_type> flags) {
        for (const auto& [code, value] : flags) {
            if (find(code) == end()) {
                (*this)[code] = value;
            }
        }
    }

    // The value of `code`, added as false when the set has none.
    bool& operator[](std::int32_t code) {
        if (atOwnPlace(code)) {
            return flags_[static_cast<std::size_t>(code)].second;
        }
        if (flags_.empty() || flags_.back().first < code) {
            if (flags_.empty()) {
                flags_.reserve(kRoom);
            }
            return flags_.emplace_back(code, false).second;
        }
        auto at = lowerBound(flags_, code);
        if (at->first != code) {
            at = flags_.insert(at, value_type{code, false});
        }
        return at->second;
    }
    // The value of `code`; throws std::out_of_range when the set has none.
    [[nodiscard]] bool at(std::int32_t code) const {
        const auto found = find(code);
        if (found == end()) {
            throw std::out_of_range("FlagSet::at: no such code");
        }
        return found->second;
    }
    [[nodiscard]] const_iterator find(std::int32_t code) const {
        if (atOwnPlace(code)) {
            return begin() + code;
        }
        const auto at = lowerBound(flags_, code);
        return at != flags_.end() && at->first == code ? const_iterator(at) : end();
    }

    [[nodiscard]] const_iterator begin() const { return flags_.begin(); }
    [[nodiscard]] const_iterator end() const { return flags_.end(); }
    [[nodiscard]] std::size_t size() const { return flags_.size(); }
    [[nodiscard]] bool empty() const { return flags_.empty(); }
    friend bool operator==(const FlagSet&, const FlagSet&) = default;

  private:
    // Room for every code the contract defines for one set.
    static constexpr std::size_t kRoom = 16;

    // Whether `code` is held at its own number's place: the codes of a set are mostly 0, 1, 2
    // and so on, set again when the item is computed again.
    [[nodiscard]] bool atOwnPlace(std::int32_t code) const {
        const auto place = static_cast<std::size_t>(code);
        return place < flags_.size() && flags_[place].first == code;
    }
    // The first flag of `flags` whose code is not below `code` (an iterator of its constness).
    template <class Flags>
    static auto lowerBound(Flags& flags, std::int32_t code) -> decltype(flags.begin()) {
        return std::lower_bound(flags.begin(), flags.end(), code,
                                [](const value_type& f, std::int32_t c) { return f.first < c; });
    }

    std::vector<value_type> flags_; // sorted by code
};

} // namespace substitute
