#include "substitute/text_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace substitute {

namespace {

// Slots at first: loading the items keeps a few hundred different texts, which these hold
// (half of them taken at most) in four pages; a larger table would be written whole when made.
constexpr std::size_t kFirstSlots = 1024;
// Slots at the first growth: a walk of every member keeps a few thousand, so the store grows
// straight to room for most of them.
constexpr std::size_t kGrownSlots = 4096;
// Units per block of copies; a longer text takes a block of its own.
constexpr std::size_t kBlockUnits = std::size_t{16} * 1024;

} // namespace

std::uint32_t textHash(std::u16string_view text) {
    std::uint64_t h = text.size() * 0x9E3779B97F4A7C15U;
    const auto mix = [&h, text](std::size_t at) {
        std::uint64_t units = 0;
        std::memcpy(&units, text.data() + at, sizeof units);
        h = (h ^ units) * 0xFF51AFD7ED558CCDU;
    };
    if (text.size() >= 4) {
        const std::size_t last = text.size() - 4;
        mix(0);
        mix(last / 3);
        mix(last - last / 3);
        mix(last);
    } else {
        for (const char16_t c : text) {
            h = (h ^ c) * 0xFF51AFD7ED558CCDU;
        }
    }
    return static_cast<std::uint32_t>(h ^ (h >> 29));
}

bool sameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

std::u16string_view TextStore::keep(std::u16string_view text) {
    if (text.empty()) {
        return u"";
    }
    if (2 * (taken_ + 1) > slots_.size()) {
        grow();
    }
    const std::uint32_t hash = textHash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.text == nullptr) {
            const std::u16string_view kept = copy(text);
            slot = Slot{kept.data(), static_cast<std::uint32_t>(kept.size()), hash};
            ++taken_;
            return kept;
        }
        if (slot.hash == hash && sameText({slot.text, slot.size}, text)) {
            return {slot.text, slot.size};
        }
    }
}

std::u16string_view TextStore::copy(std::u16string_view text) {
    if (text.size() > room_) {
        const std::size_t units = std::max(kBlockUnits, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        out_ = blocks_.back().get();
        room_ = units;
    }
    char16_t* const at = out_;
    std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
    out_ += text.size();
    room_ -= text.size();
    return {at, text.size()};
}

void TextStore::grow() {
    std::vector<Slot> old = std::exchange(
        slots_,
        std::vector<Slot>(slots_.empty() ? kFirstSlots : std::max(kGrownSlots, 2 * slots_.size())));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.text != nullptr) {
            std::size_t at = slot.hash & mask;
            while (slots_[at].text != nullptr) {
                at = (at + 1) & mask;
            }
            slots_[at] = slot;
        }
    }
}

} // namespace substitute
