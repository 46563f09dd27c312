// Values a host hands over that the component must refuse cleanly instead of reading memory it
// does not own: odd collection positions, published locals kept past the body, integers that
// do not fit, malformed texts and numbers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "dd/common/collection.h"
#include "host/run_time_errors.h"
#include "substitute/host.h"
#include "substitute/recorder.h"

namespace {

// The non-finite inputs that the tests below pass as positions, values and answers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- collection positions ----

TEST(CollectionItem, RefusesPositionsThatAreNotWholeNumbersInRange) {
    // With two entries, positions 1 and 2 are valid, and 0 and 3 lie just outside.
    dd::Collection c;
    c.Add(std::u16string(u"first"), host::Empty{});
    c.Add(std::u16string(u"second"), host::Empty{});
    // Positions count from 1, and a double holding a whole number is taken like the integer.
    EXPECT_EQ(c.Item(1.0), host::Variant(u"first"));
    EXPECT_EQ(c.Item(std::int32_t{2}), host::Variant(u"second"));

    // Each position here is non-finite, fractional, outside 1..2, or far beyond any integer range.
    // Each must raise SubscriptOutOfRange instead of being truncated or wrapped: 0.999 would
    // truncate to 0 and 2.0000001 to 2.
    const host::Variant refused[] = {kNaN, -kNaN, kInf,      -kInf,
                                     1.5,  0.999, 2.0000001, 0.0,
                                     3.0,  -1.0,  1e300,     std::int32_t{-2147483647 - 1}};
    for (const auto& index : refused) {
        try {
            c.Item(index);
            // Reached only if Item returned instead of throwing.
            ADD_FAILURE() << "index " << index.number() << " was accepted";
        } catch (const host::Error& e) {
            EXPECT_EQ(e.code(), host::runTimeError(host::RunTimeError::SubscriptOutOfRange))
                << index.number();
        }
    }
}

// A method run whose published locals the host keeps (the substitute keeps the last one).
class PublishedLocalsAfterReturn : public ::testing::Test {
  protected:
    // Sets zero_correction, scripts one answer of 0.25 and runs automatic_zero_correction once,
    // then keeps the locals the method log last published. The ASSERT stops each test when no
    // locals were kept.
    void SetUp() override {
        host.load();
        host.computeAll();
        host.setValue(u"zero_correction", 0.5F);
        host.script().answers = {0.25};
        host.runMethod(u"automatic_zero_correction");
        locals = host.methodLog().lastLocals;
        ASSERT_TRUE(locals);
    }
    substitute::Host host;
    host::Ref<host::Collection> locals;
};

TEST_F(PublishedLocalsAfterReturn, StayReadableWithTheBodysLastValues) {
    // Read after the body's frame is gone: by key and by position.
    EXPECT_EQ(locals->Item(std::u16string(u"slen1")).deref(), host::Variant(std::int32_t{60}));
    EXPECT_EQ(locals->Item(std::u16string(u"fval")).deref(), host::Variant(0.25F));
    EXPECT_EQ(locals->Item(std::u16string(u"rc")).deref(), host::Variant(std::int32_t{0}));
    const host::Variant varid = locals->Item(std::u16string(u"varid")).deref();
    ASSERT_TRUE(varid.holds<host::ArrayI4>());
    EXPECT_EQ(varid.as<host::ArrayI4>().size(), 3U);
    // Positions run from 1 to get_Count, and every one must dereference without throwing, whatever
    // type it holds.
    for (std::int32_t i = 1; i <= locals->get_Count(); ++i) {
        EXPECT_NO_THROW((void)locals->Item(i).deref()) << i;
    }
    // status holds an object reference, not a scalar value.
    EXPECT_TRUE(locals->Item(std::u16string(u"status")).deref().holds<host::Ref<host::Object>>());
}

// Non-finite positions are refused on the published locals as well as on a plain collection.
TEST_F(PublishedLocalsAfterReturn, RefuseANaNPosition) {
    EXPECT_THROW(locals->Item(kNaN), host::Error);
    EXPECT_THROW(locals->Item(kInf), host::Error);
}

// The host is destroyed at the end of the inner block while kept still holds its locals. The
// baseline is taken before the host exists, so the final count shows what the run left alive.
TEST(PublishedLocalsAfterReturnLifetime, OutliveTheHostThatRanTheBody) {
    host::Ref<host::Collection> kept;
    const auto baseline = substitute::liveObjects();
    {
        substitute::Host host;
        host.load();
        host.script().answers = {0.25};
        host.runMethod(u"automatic_zero_correction");
        kept = host.methodLog().lastLocals;
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Item(std::u16string(u"fval")).deref(), host::Variant(0.25F));
    // Dropping the only remaining reference must bring the live object count back to the baseline.
    kept = nullptr;
    EXPECT_EQ(substitute::liveObjects(), baseline) << "the locals keep nothing alive for good";
}

// ---- integer narrowing in the substitute's context ----

TEST(SubstituteNarrowing, ValuesOutsideTheIntegerTypeAreAnOverflowError) {
    substitute::Host host;
    host.load();
    const auto context =
        host.componentModel()->CreateMethodContext(nullptr, std::u16string(u"any"));
    struct Row {
        double value;
        bool fitsInteger;
        bool fitsLong;
    };
    // Each row says whether the value, truncated toward zero, fits int16 and int32. 32767.9
    // becomes 32767 and fits both; 32768 fits only int32; 2147483647.5 becomes 2147483647 and
    // still fits int32; NaN and the infinities fit neither.
    const Row rows[] = {
        {32767.9,       true,  true },
        {-32768.5,      true,  true },
        {32768,         false, true },
        {-32769,        false, true },
        {2147483647.5,  false, true },
        {-2147483648.0, false, true },
        {2147483648.0,  false, false},
        {-2147483649.0, false, false},
        {1e300,         false, false},
        {kNaN,          false, false},
        {kInf,          false, false},
        {-kInf,         false, false},
    };
    for (const Row& row : rows) {
        // The same probe variable is overwritten as a double for each row.
        host.setValue(u"probe", row.value);
        if (row.fitsInteger) {
            // The static_cast is reached only for rows whose value lies in range, where the
            // conversion is defined.
            EXPECT_EQ(context->GetIntegerValue(u"probe"), static_cast<std::int16_t>(row.value));
        } else {
            EXPECT_THROW(context->GetIntegerValue(u"probe"), host::Error) << row.value;
        }
        if (row.fitsLong) {
            EXPECT_EQ(context->GetLongValue(u"probe"), static_cast<std::int32_t>(row.value));
        } else {
            EXPECT_THROW(context->GetLongValue(u"probe"), host::Error) << row.value;
        }
    }
}

TEST(SubstituteNarrowing, ANaNChoiceFailsTheSelection) {
    substitute::Host host;
    host.load();
    const auto context =
        host.componentModel()->CreateMethodContext(nullptr, std::u16string(u"any"));
    // Non-finite answers and 3e9, which lies beyond int32, must each fail with kOverflow instead
    // of becoming a list position.
    for (const double answer : {kNaN, kInf, 3e9}) {
        host.script().answers = {answer};
        try {
            context->SelectFromList(u"Pick", std::int16_t{0}, u"a;b");
            ADD_FAILURE() << answer << " was taken as a choice";
        } catch (const host::Error& e) {
            EXPECT_EQ(e.code(), host::kOverflow);
        }
    }
    // An ordinary answer of 1 comes back as 1, so the failures above come from the values alone.
    host.script().answers = {1};
    EXPECT_EQ(context->SelectFromList(u"Pick", std::int16_t{0}, u"a;b"), 1);
}

TEST(Narrow, TruncatesTowardZeroWithinTheTypeOnly) {
    // -1.9 truncates to -1 and 255.5 to 255. Meanwhile -1, 256 and 1e19 lie outside their target
    // types and throw.
    EXPECT_EQ(host::narrow<std::int16_t>(-1.9), -1);
    EXPECT_EQ(host::narrow<std::int16_t>(32767.99), 32767);
    // -2147483648.9 truncates to exactly the int32 minimum, so it is accepted.
    EXPECT_EQ(host::narrow<std::int32_t>(-2147483648.9), -2147483647 - 1);
    EXPECT_EQ(host::narrow<std::uint8_t>(255.5), 255);
    EXPECT_THROW(host::narrow<std::uint8_t>(-1), host::Error);
    EXPECT_THROW(host::narrow<std::uint8_t>(256), host::Error);
    EXPECT_THROW(host::narrow<std::int64_t>(1e19), host::Error);
}

// ---- texts ----

TEST(Utf8, RefusesMalformedInput) {
    // Overlong forms, encoded surrogates, beyond U+10FFFF, truncated, stray and invalid bytes.
    const std::string malformed[] = {
        "\xC0\xAF",
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xF0\x80\x80\xAF",
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xE2\x82",
        "a\xF0\x9F\x98",
        "\x80",
        "ab\xBF",
        "\xFF",
        "\xE2\x28\xA1",
        "\xC3",
    };
    // Each input must throw instead of coming back with replacement characters.
    for (const auto& text : malformed) {
        EXPECT_THROW(host::fromUtf8(text), host::Error) << testing::PrintToString(text);
    }
}

TEST(Utf8, RoundTripsEveryPlane) {
    // The text covers characters of one, two, three and four UTF-8 bytes, including U+FFFD itself
    // and U+10FFFF, the highest code point. Both the exact bytes and the round trip must match.
    const std::u16string text = u"A\u00E9\u20AC\uFFFD\U0001F600\U0010FFFF|de|Z";
    EXPECT_EQ(host::toUtf8(text),
              "A\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF|de|Z");
    EXPECT_EQ(host::fromUtf8(host::toUtf8(text)), text);
    // Every unit in its longest form, a lone surrogate among them: the text fills all the room
    // it is written into.
    EXPECT_EQ(host::toUtf8Lossy(std::u16string{u'\uFFFF', char16_t(0xD800), u'\u20AC'}),
              "\xEF\xBF\xBF\xEF\xBF\xBD\xE2\x82\xAC");
}

TEST(Utf16, LoneSurrogatesAreRefusedOrReplacedWhereATextMustBeShown) {
    // A lone high surrogate, a lone low one, a low one between letters, and a high one followed by
    // a non-surrogate.
    const std::u16string lone[] = {
        std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDFFF)),
        std::u16string{u'a', char16_t(0xDC00), u'b'},
        std::u16string{char16_t(0xD83D),    u'x'    }
    };
    for (const auto& text : lone) {
        EXPECT_THROW(host::toUtf8(text), host::Error);
        EXPECT_NE(host::toUtf8Lossy(text).find("\xEF\xBF\xBD"), std::string::npos);
        // An error message with such a text is still made.
        const host::Error error(host::kFail, u"bad " + text);
        EXPECT_NE(std::string(error.what()).find("bad "), std::string::npos);
    }
    EXPECT_EQ(substitute::jsonString(std::u16string{u'a', char16_t(0xD800), u'"', u'b'}),
              "\"a\\ud800\\\"b\"");
}

TEST(VariantNumber, ReadsDecimalTextOnlyWhateverTheLocale) {
    struct Row {
        const char16_t* text;
        double value;
    };
    const Row accepted[] = {
        {u"1.5",     1.5  },
        {u" 2 ",     2    },
        {u"+3",      3    },
        {u"-4.25e1", -42.5},
        {u".5",      0.5  },
        {u"7.",      7    },
        {u"1E3",     1000 },
        {u"-0",      0    },
    };
    // Refused: hex, a decimal comma, inf and nan words, an overflow, empty and blank texts,
    // doubled signs, trailing text, an inner space and a non-ASCII digit. A tab is refused even
    // though surrounding spaces are accepted.
    const char16_t* refused[] = {u"0x10", u"1,5", u"inf",  u"nan", u"1e400", u"",       u"   ",
                                 u"--1",  u"+-1", u"1.5x", u"\t1", u"1 2",   u"\u0661", u"++1"};
    // Runs both tables under whatever LC_NUMERIC is current when it is called.
    const auto check = [&](const char* locale) {
        for (const Row& row : accepted) {
            EXPECT_EQ(host::Variant(row.text).number(), row.value)
                << host::toUtf8(row.text) << " in " << locale;
        }
        for (const char16_t* text : refused) {
            try {
                (void)host::Variant(text).number();
                ADD_FAILURE() << "\"" << host::toUtf8(text) << "\" was read as a number in "
                              << locale;
            } catch (const host::Error& e) {
                EXPECT_EQ(e.code(), host::kTypeMismatch);
            }
        }
    };
    check("C");
    // A host process may run with a decimal comma; any such locale this machine has.
    for (const char* comma : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "German_Germany.1252"}) {
        // The name is copied before switching, because the pointer setlocale returns may be
        // overwritten by the next call.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        // Only the first comma locale this machine has is used. If it has none, only the "C" run
        // checks the tables.
        if (std::setlocale(LC_NUMERIC, comma) != nullptr) {
            check(comma);
            // Restores the previous numeric locale so that later tests in the same process are not
            // affected.
            std::setlocale(LC_NUMERIC, previous.c_str());
            break;
        }
    }
}

} // namespace
