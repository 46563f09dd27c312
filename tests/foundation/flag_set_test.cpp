#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "substitute/flag_set.h"

namespace {

using substitute::FlagSet;

// A FlagSet reads like the map from code to value it replaced: whatever order codes are set
// in, the set holds each once, in code order, with its last value.
TEST(FlagSet, KeepsEachCodeOnceInCodeOrder) {
    using Flags = std::vector<std::pair<std::int32_t, bool>>;
    // Rising, as the component sets them; falling and mixed; a code set twice, and codes outside
    // 0 to 15.
    const Flags rising = {
        {0,  true },
        {1,  false},
        {12, true }
    };
    const Flags falling = {
        {12, true },
        {0,  false},
        {7,  true },
        {3,  false}
    };
    const Flags setTwice = {
        {5,  true },
        {5,  false},
        {-1, true },
        {40, false}
    };
    const Flags mixed = {
        {9, false},
        {8, true },
        {8, false},
        {9, true },
        {2, true }
    };
    const std::vector<Flags> orders = {rising, falling, setTwice, mixed};
    for (const auto& order : orders) {
        FlagSet set;
        std::map<std::int32_t, bool> expected;
        for (const auto& [code, value] : order) {
            set[code] = value;
            expected[code] = value;
        }
        EXPECT_EQ(Flags(set.begin(), set.end()), Flags(expected.begin(), expected.end()));
        EXPECT_EQ(set.size(), expected.size());
        for (const auto& [code, value] : expected) {
            ASSERT_NE(set.find(code), set.end()) << code;
            EXPECT_EQ(set.at(code), value) << code;
        }
    }
}

// Reading a code the set lacks: find and at do not add it, operator[] adds it as false. Made
// from a list, the first value given for a code counts, as in a map.
TEST(FlagSet, MissingCodes) {
    FlagSet set{
        {3, true },
        {1, true },
        {3, false}
    };
    EXPECT_EQ(set, (FlagSet{
                       {1, true},
                       {3, true}
    }));
    EXPECT_EQ(set.find(2), set.end());
    EXPECT_THROW(static_cast<void>(set.at(2)), std::out_of_range);
    EXPECT_EQ(set.size(), 2U);
    EXPECT_FALSE(set[2]);
    EXPECT_EQ(set, (FlagSet{
                       {1, true },
                       {2, false},
                       {3, true }
    }));
    EXPECT_TRUE(FlagSet{}.empty());
}

} // namespace
