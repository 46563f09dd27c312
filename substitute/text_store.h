// The texts a host's objects keep (names, labels, descriptions, help texts). The component hands
// every text over as a view, and a walk keeps thousands of them, most of them the same few
// hundred again (a code table's entries for every variable that uses it): the store keeps each
// different text once, in blocks that live as long as the store, and the objects keep views of
// them. A text once kept is never changed or freed, so a view of it stays good while the store
// lives, whatever the object that kept it does later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace substitute {

// A cheap hash of a text: its length and four stretches of four units (start, a third, two
// thirds, end); texts that share all four only cost a comparison more.
[[nodiscard]] std::uint32_t textHash(std::u16string_view text);
// Whether two texts are the same units, compared as bytes (a string's own comparison of UTF-16
// texts goes unit by unit).
[[nodiscard]] bool sameText(std::u16string_view a, std::u16string_view b);

class TextStore {
  public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    // The kept copy of `text`: the one kept before when the same text came before.
    [[nodiscard]] std::u16string_view keep(std::u16string_view text);
    // Different texts kept so far.
    [[nodiscard]] std::size_t size() const noexcept { return taken_; }

  private:
    struct Slot {
        const char16_t* text = nullptr; // nullptr: free
        std::uint32_t size = 0;
        std::uint32_t hash = 0;
    };
    std::u16string_view copy(std::u16string_view text);
    void grow();

    std::vector<Slot> slots_; // a power of two of them, at most half taken
    std::size_t taken_ = 0;
    // The copies, written one after another into blocks that are never moved.
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t* out_ = nullptr;
    std::size_t room_ = 0;
};

} // namespace substitute
