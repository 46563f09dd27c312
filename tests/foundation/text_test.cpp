/*
 * Checks text::pick, text::assemble and text::defaultText on texts made of a default text followed
 * by language sections. Two section forms appear: a bar, a code and a bar before each section, and
 * an older form of a bar followed directly by a three-digit code. pick returns the section for the
 * asked language, or the default text when no section matches. assemble joins pieces with nothing
 * between them. defaultText is the text before the first marker of either form.
 */
#include <gtest/gtest.h>

#include "text/localized_text.h"

namespace {

// One row: the whole localized text, the language asked for, and what pick must return.
struct PickCase {
    std::u16string_view text;
    std::u16string_view language;
    std::u16string_view expected;
};

// Texts in the shapes the device uses, and what each language shows.
TEST(LocalizedText, PicksTheSectionOrFallsBackToTheDefault) {
    // Both "de" and "049" select the section of the older form, while "fr" falls back. An empty
    // language always gives the default text, which is empty when the text opens with a marker.
    const PickCase cases[] = {
        {u"Status group 3|fr|Groupe états 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3", u"de",
         u"Zustandsgruppe 3"                                                                                          },
        {u"Status group 3|fr|Groupe états 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3", u"kt",
         u"sute-tasu guru-pu3"                                                                                        },
        {u"Status group 3|fr|Groupe états 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3", u"",
         u"Status group 3"                                                                                            },
        {u"SET TAG NUMBER|049MESSTELLE",                                                 u"de",  u"MESSTELLE"         },
        {u"SET TAG NUMBER|049MESSTELLE",                                                 u"049", u"MESSTELLE"         },
        {u"SET TAG NUMBER|049MESSTELLE",                                                 u"fr",  u"SET TAG NUMBER"    },
        {u"|en|MIN. ALARM|de|MIN. ALARM",                                                u"en",  u"MIN. ALARM"        },
        {u"|en|MIN. ALARM|de|MIN. ALARM",                                                u"",    u""                  },
        {u"Observe|de|Beobachten|es|observar|fr|Observez|it|osservi|nl|observeren",      u"nl",
         u"observeren"                                                                                                },
        {u"2001|kt|2001",                                                                u"kt",  u"2001"              },
        {u"2001|kt|2001",                                                                u"de",  u"2001"              },
        {u"inH2O|fr|inH20|kt|.b.inH2O.e.",                                               u"kt",  u".b.inH2O.e."       },
        {u"FORMAT",                                                                      u"de",  u"FORMAT"            },
 // The older form runs to the end: a bar inside the German text is text.
        {u" 4 mA VALUE|049 4 mA WERT |de| x",                                            u"de",  u" 4 mA WERT |de| x" },
        {u"Line 1\r\nLine 2|de|Zeile 1\r\nZeile 2",                                      u"de",  u"Zeile 1\r\nZeile 2"},
    };
    for (const auto& c : cases) {
        // The language is streamed as narrow text so that a failing row shows which language it
        // was.
        EXPECT_EQ(text::pick(c.text, c.language), c.expected)
            << "language " << std::string(c.language.begin(), c.language.end());
    }
}

// A text with no marker comes back unchanged, spaces included, so 21-character display lines keep
// their exact width.
TEST(LocalizedText, KeepsHandheldDisplayLinesExactly) {
    const std::u16string_view status = u"SENSOR OVERPRESSURE  REFER TO MANUAL      ERROR   NO. 115";
    EXPECT_EQ(text::pick(status, u"de"), status);
    EXPECT_EQ(status.substr(0, 21), u"SENSOR OVERPRESSURE  ");
    EXPECT_EQ(status.substr(21, 21), u"REFER TO MANUAL      ");
}

// Markers split across pieces only form once the pieces are joined. An empty list gives an empty
// text.
TEST(LocalizedText, AssemblesPiecesWithoutSeparators) {
    EXPECT_EQ(text::assemble({u"Inches of Water|fr|Pouces ", u"d'eau|de|Inch", u" Wassersäule"}),
              u"Inches of Water|fr|Pouces d'eau|de|Inch Wassersäule");
    EXPECT_EQ(text::assemble({u"  ", u"", u" x "}), u"   x ");
    EXPECT_EQ(text::assemble({}), u"");
}

TEST(LocalizedText, DefaultTextEndsAtTheFirstMarkerOfEitherForm) {
    EXPECT_EQ(text::defaultText(u"A|b|c|fr|B"), u"A|b|c"); // "|b|" is no marker
    EXPECT_EQ(text::defaultText(u"A|049B|fr|C"), u"A");
    // A text that opens with a marker has an empty default text.
    EXPECT_EQ(text::defaultText(u"|en|X"), u"");
}

} // namespace
