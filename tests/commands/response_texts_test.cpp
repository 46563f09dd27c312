/*
 * Checks the response-code texts the command definitions produce and the meaning the host shows
 * for a code. A description holds an English default followed by tagged translations separated by
 * '|'. split parses one description, and descriptionsByCommand builds every registered command
 * once to collect its descriptions in list order. The tests check tag order and real translations,
 * agreement across commands, a few texts exactly, and substitute::responseMeaning's choice between
 * the definition's text and the universal one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "substitute/responses.h"
#include "tests/commands/command_host.h"
#include "text/localized_text.h"

namespace {

struct Sections {
    std::u16string english;
    std::vector<std::u16string> tags, texts;
};

// Splits "English|fr|...|de|...|kt|..." into its default and its sections.
Sections split(const std::u16string& description) {
    Sections s;
    std::size_t at = description.find(u'|');
    s.english = description.substr(0, at);
    while (at != std::u16string::npos) {
        s.tags.push_back(description.substr(at + 1, 2));
        const std::size_t next = description.find(u'|', at + 4);
        s.texts.push_back(description.substr(at + 4, next - (at + 4)));
        at = next;
    }
    return s;
}

std::map<std::u16string, std::vector<std::u16string>> descriptionsByCommand() {
    // A single fixture builds all the commands, one build per name.
    tests::CommandHost fixture;
    std::map<std::u16string, std::vector<std::u16string>> out;
    for (const auto& name : fixture.host.names(host::kCommandKind)) {
        const auto command = fixture.build(name);
        for (const auto* code : tests::codesOf(*command)) {
            // Codes keep their list order, so a position in the next test is an index into this
            // vector.
            out[name].emplace_back(code->description);
        }
    }
    return out;
}

// Every text carries French, German and Japanese sections in this order, each a real
// translation rather than a copy; only the two texts the device gives in English stay bare.
TEST(ResponseTexts, SectionsInOrderAndTranslated) {
    // Maps each English default to the first full description seen with it.
    std::map<std::u16string, std::u16string> seen;
    for (const auto& [command, descriptions] : descriptionsByCommand()) {
        for (const auto& description : descriptions) {
            std::u16string trace = command;
            trace.append(u": ").append(description);
            SCOPED_TRACE(host::toUtf8(trace));
            const Sections s = split(description);
            // "Invalid value selection" is bare wherever it appears. "Set to nearest possible
            // value" is bare only in write_unit_parameter; write_pv_damping_value translates it.
            const bool bare = s.english == u"Invalid value selection" ||
                              (s.english == u"Set to nearest possible value" &&
                               command == u"write_unit_parameter");
            if (bare) {
                EXPECT_TRUE(s.tags.empty());
                continue;
            }
            EXPECT_EQ(s.tags, (std::vector<std::u16string>{u"fr", u"de", u"kt"}));
            for (const auto& section : s.texts) {
                EXPECT_FALSE(section.empty());
                EXPECT_NE(section, s.english);
            }
            // The same English text reads the same in every command.
            const auto [it, inserted] = seen.emplace(s.english, description);
            EXPECT_EQ(it->second, description);
        }
    }
    // Sixteen distinct translated English texts across all commands; bare texts never reach the
    // map because of the continue.
    EXPECT_EQ(seen.size(), 16U);
}

TEST(ResponseTexts, TextsGivenWholeAreExact) {
    const auto texts = descriptionsByCommand();
    struct Case {
        std::u16string command;
        std::size_t position;
        std::u16string description;
    };
    for (const Case& c : std::vector<Case>{
             {u"read_message",             0,
              u"No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino "
              u"era-ha arimasenn"                                             },
             {u"write_message",            1,
              u"Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
              u"empfang|kt|tadasiku tuusinnsaremasenndesita"                  },
             {u"write_pv_damping_value",   6,
              u"Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf "
              u"nächstmögl.Wert gesetzt|kt|tikai ataini seltutosimasu"      },
             {u"write_unit_parameter",     6, u"Set to nearest possible value"},
             {u"write_unit_parameter",     7, u"Invalid value selection"      },
             {u"set_pv_lower_range_value", 5,
              u"New lower range value pushed upper range value over upper sensor limit|fr|La "
              u"nouv valeur basse éch repousse la valeur haute éch au-delà du maxi de gamme|de|"
              u"Neuer Meßanfang hat Meßende über die obere Meßbereichsgrenze geschoben|kt|"
              u"atarasii .b.Lower .e.rennzino atainiyori .b.Upper .e.rennzino ataiga "
              u"sennsa-rimiltutowo koemasita"                                 },
    }) {
        // The ASSERT keeps the index in range, and at() throws if the command was never built.
        ASSERT_GT(texts.at(c.command).size(), c.position);
        EXPECT_EQ(texts.at(c.command)[c.position], c.description) << host::toUtf8(c.command);
    }
    // Commands 36 and 37 give code 14 different texts.
    EXPECT_EQ(text::defaultText(texts.at(u"set_pv_upper_range_value")[5]), u"Span too small");
}

} // namespace

namespace {

// What the host shows for a response code: the text the command's definition gives it, or the
// meaning HART gives the code in every command; and whether the reply still carries the data.
TEST(ResponseMeaning, TheDefinitionsTextElseTheUniversalMeaning) {
    struct Case {
        std::int16_t command;
        std::uint8_t code;
        std::u16string text;
        bool carriesData;
    };
    // Code 200 has no defined text, so the host shows a generated "Response code 200" and the
    // reply carries no data. Code 0 is the only code here that carries data without being a
    // warning.
    const Case cases[] = {
        {145, 8,   u"Set to nearest possible value", true }, // data-entry warning, defined
        {145, 7,   u"In write protect mode",         false},
        {36,  14,  u"Span too small",                true }, // miscellaneous warning
        {144, 64,  u"Command not implemented",       false},
        {144, 16,  u"Access restricted",             false},
        {13,  32,  u"Device is busy",                false},
        {13,  0,   u"No specific error",             true },
        {144, 200, u"Response code 200",             false},
    };
    substitute::Host host;
    host.load();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.code));
        const auto meaning = substitute::responseMeaning(host, c.command, c.code);
        // Both sides are compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(host::toUtf8(meaning.text), host::toUtf8(c.text));
        EXPECT_EQ(meaning.carriesData, c.carriesData);
    }
}

} // namespace
