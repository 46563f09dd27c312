// The texts the variables hand over: language sections, translations and the 21-character
// display layout of the status bytes.
#include <gtest/gtest.h>

#include <set>

#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

// A tag and the text that follows its marker, up to the next marker.
struct Section {
    std::u16string tag;
    std::u16string text;
};

// The default text and the sections of a localized text, in order.
std::pair<std::u16string, std::vector<Section>> split(const std::u16string& text) {
    // current points at the string that receives characters. It starts at head and moves to each
    // new section.
    std::vector<Section> sections;
    std::u16string head;
    std::u16string* current = &head;
    for (std::size_t i = 0; i < text.size();) {
        // A two-letter marker is '|', two lowercase letters and '|'. For example, "No
        // Refresh|de|keine Aktualisierung " splits into head "No Refresh" and section de with
        // "keine Aktualisierung ".
        const bool twoLetter = text[i] == u'|' && i + 3 < text.size() && text[i + 3] == u'|' &&
                               std::islower(text[i + 1]) != 0 && std::islower(text[i + 2]) != 0;
        if (twoLetter) {
            sections.push_back({text.substr(i + 1, 2), {}});
            // current is pointed again after every push_back, since push_back may move the earlier
            // sections.
            current = &sections.back().text;
            i += 4;
        } else if (text.compare(i, 4, u"|049") == 0) {
            sections.push_back({u"049", {}});
            current = &sections.back().text;
            i += 4;
        } else {
            *current += text[i++];
        }
    }
    return {head, sections};
}

// Keeps just the section tags in order and drops the head and the section texts.
std::vector<std::u16string> tags(std::u16string_view text) {
    std::vector<std::u16string> out;
    for (const auto& s : split(std::u16string(text)).second) {
        out.push_back(s.tag);
    }
    return out;
}

class Texts : public VariableTest {
  protected:
    // Every text of every variable except the code tables (their data is written elsewhere),
    // computed for old and new firmware so that both sets of conditional texts appear.
    std::vector<std::pair<std::string, std::u16string>> allTexts() {
        // Names ending in _index are skipped as well as the code tables.
        static const std::set<std::u16string> kCodeTables = {u"rosemount_model_code",
                                                             u"rosemount_analytical_model_code",
                                                             u"kayray_model_code",
                                                             u"micro_motion_model_code",
                                                             u"units_code",
                                                             u"transfer_function_code",
                                                             u"material_code",
                                                             u"alarm_selection_code",
                                                             u"write_protect_code",
                                                             u"company_identification_code",
                                                             u"burst_mode_control_code",
                                                             u"physical_signaling_codes",
                                                             u"flag_assignment",
                                                             u"operating_mode_code",
                                                             u"analog_output_numbers_code"};
        std::vector<std::pair<std::string, std::u16string>> out;
        // Both firmware variables are set for each pass. Texts that do not depend on them appear
        // twice, which the checks tolerate.
        for (const std::int32_t firmware : {0, 7000}) {
            set(u"instr_and_softw_no", firmware);
            set(u"instr_and_softw_no_ENUM", firmware);
            for (const auto& name : host_.names(host::kVariableKind)) {
                if (kCodeTables.contains(name) || name.ends_with(u"_index")) {
                    continue;
                }
                // compute gives the variable a new empty type, so the entries and bits read below
                // come only from this compute.
                auto& v = compute(name);
                const std::string where = utf8(name);
                if (v.label) {
                    out.emplace_back(where + " label", *v.label);
                }
                if (v.help) {
                    out.emplace_back(where + " help", *v.help);
                }
                for (const auto& [value, text] : entriesOf(name)) {
                    out.emplace_back(where + " entry " + std::to_string(value), text);
                }
                for (const auto& [mask, item] : typeOf(name).bits) {
                    out.emplace_back(where + " bit " + std::to_string(mask),
                                     dynamic_cast<substitute::BitEnumItem&>(*item).description);
                }
            }
        }
        return out;
    }
};

TEST_F(Texts, EverySectionIsARealTranslationInTheFixedOrder) {
    // Texts whose sections repeat the default, exactly as the device defines them.
    const std::set<std::u16string> kSameInBoth = {
        u"Linear|049Linear",           u"LINEAR|049LINEAR",
        u"DISABLED|049DISABLED",       u"VERSION 7.0|049VERSION 7.0",
        u"VERSION 7.1|049VERSION 7.1", u"VERSION 7.2|049VERSION 7.2"};
    // Rows of different lengths, which clang-format 14 cannot align (it crashes).
    // clang-format off
    const std::vector<std::vector<std::u16string>> kShapes = {
        {u"fr", u"de", u"kt"},
        {u"049"},
        {u"en", u"de", u"fr", u"it"},
        {u"de", u"es", u"fr", u"it", u"nl"},
    };
    // clang-format on
    for (const auto& [where, text] : allTexts()) {
        const auto [head, sections] = split(text);
        // The sections present keep the order of one of the shapes.
        const std::vector<std::u16string> present = tags(text);
        // The tags present must form a subsequence of one shape. For example, {fr, kt} fits the
        // first shape, while {kt, fr} fits none. A text with no sections passes.
        const bool ordered = std::any_of(kShapes.begin(), kShapes.end(), [&](const auto& shape) {
            auto at = shape.begin();
            for (const auto& t : present) {
                // Searching from one past the previous match means a tag can neither come before
                // the tag it follows in the shape nor repeat.
                at = std::find(at, shape.end(), t);
                if (at == shape.end()) {
                    return false;
                }
                ++at;
            }
            return true;
        });
        EXPECT_TRUE(ordered) << where;
        for (const auto& s : sections) {
            EXPECT_FALSE(s.text.empty()) << where << " " << utf8(s.tag);
            // A text that starts with a marker has an empty default, and then there is nothing to
            // compare its sections against.
            if (!head.empty() && !kSameInBoth.contains(text)) {
                EXPECT_NE(s.text, head) << where << " " << utf8(s.tag) << " copies the default";
            }
            if (s.tag == u"kt") {
                EXPECT_TRUE(
                    std::all_of(s.text.begin(), s.text.end(), [](char16_t c) { return c < 0x80; }))
                    << where << " kt is written in Latin letters";
            }
        }
    }
}

// Expected section tags per label or help. One variable can differ between the two: device_status
// has only de in its label and fr, de and kt in its help.
TEST_F(Texts, RowsCarryTheSectionsTheDeviceNames) {
    using Tags = std::vector<std::u16string>;
    const Tags fdk{u"fr", u"de", u"kt"};
    const Tags fd{u"fr", u"de"};
    const Tags g049{u"049"};
    const Tags de{u"de"};
    struct Case {
        std::u16string name;
        bool help;
        Tags expected;
    };
    const std::vector<Case> cases = {
        {u"manufacturer_id",         false, fdk },
        {u"request_preambles",       false, fdk },
        {u"message",                 false, fdk },
        {u"final_assembly_number",   false, fdk },
        {u"xmtr_specific_status_1",  false, fdk },
        {u"xmtr_specific_status_2",  true,  fdk },
        {u"device_flags",            true,  fd  },
        {u"device_status",           false, de  },
        {u"device_status",           true,  fdk },
        {u"tag",                     false, g049},
        {u"sensor_minimum_span",     false, g049},
        {u"zero_correction_value",   false, g049},
        {u"alarm_selection_code_1",  false, de  },
        {u"__QMX__DynAvailTime",     true,  de  },
        {u"__QMX__RefreshOnConnect", true,  de  },
        {u"burst_mode_select",       true,  fdk }
    };
    for (const auto& c : cases) {
        auto& v = compute(c.name);
        // value() throws if the text is missing, so an absent label or help fails instead of being
        // compared.
        EXPECT_EQ(tags(c.help ? v.help.value() : v.label.value()), c.expected)
            << utf8(c.name) << (c.help ? " help" : " label");
    }
    // These labels are compared whole, so they have no sections at all.
    EXPECT_EQ(compute(u"__QMX__InterfaceVersion").label, u"Interface Version");
    compute(u"format");
    EXPECT_EQ(variable(u"format").label, u"FORMAT");

    compute(u"comm_status");
    const auto& bits = typeOf(u"comm_status").bits;
    // The expected tags follow the order in which comm_status stores its five bits.
    const std::vector<Tags> bitTags = {fdk, fd, fdk, fdk, fd};
    ASSERT_EQ(bits.size(), bitTags.size());
    for (std::size_t i = 0; i < bits.size(); ++i) {
        EXPECT_EQ(tags(dynamic_cast<substitute::BitEnumItem&>(*bits[i].second).description),
                  bitTags[i]);
    }
    compute(u"unique_device_type_code");
    // The first entry has fr and kt but no de, which is still a subsequence of the first shape.
    EXPECT_EQ(tags(entriesOf(u"unique_device_type_code")[0].second), (Tags{u"fr", u"kt"}));
}

TEST_F(Texts, TellingTextsAreExact) {
    compute(u"switch_sim");
    // Exact texts keep their spacing: the space before |049, the trailing space of the German
    // entry, and a first help line of 34 characters plus \r\n, 36 in all.
    EXPECT_EQ(entriesOf(u"switch_sim")[1].second, u"ON |049EIN");
    compute(u"__QMX__RefreshOnConnect");
    EXPECT_EQ(entriesOf(u"__QMX__RefreshOnConnect")[1].second,
              u"No Refresh|de|keine Aktualisierung ");
    EXPECT_EQ(variable(u"__QMX__RefreshOnConnect").help->substr(0, 36),
              u"Sets the behavior for the connect.\r\n");
    compute(u"xy_table_index");
    const auto points = entriesOf(u"xy_table_index");
    ASSERT_EQ(points.size(), 21U);
    // Point numbers are padded to two places, giving "POINT  1" next to "POINT 21".
    EXPECT_EQ(points[0].second, u"POINT  1|049PUNKT  1");
    EXPECT_EQ(points[20].second, u"POINT 21|049PUNKT 21");
    compute(u"nul_unit");
    // The single entry keeps its empty description instead of being dropped.
    EXPECT_EQ(entriesOf(u"nul_unit"), (std::vector<std::pair<std::int32_t, std::u16string>>{
                                          {250, u""}
    }));
    compute(u"security_locking_BACKUP");
    // The label is absent altogether, which is different from an empty label.
    EXPECT_FALSE(variable(u"security_locking_BACKUP").label.has_value());
}

TEST_F(Texts, StatusByteDescriptionsKeepTheirDisplayLayout) {
    // Lengths of the descriptions from bit 0x80 down to 0x01.
    const std::vector<std::pair<std::u16string, std::vector<std::size_t>>> cases = {
        {u"xmtr_specific_status_0", {78, 57, 57, 78, 78, 78, 78, 57}},
        {u"xmtr_specific_status_1", {57, 57, 57, 83, 83, 83, 57, 57}},
        {u"xmtr_specific_status_2", {57, 78, 78, 78, 78, 78, 78, 57}}
    };
    for (const auto& [name, lengths] : cases) {
        compute(name);
        auto& type = typeOf(name);
        // Every status byte has exactly eight bits, each description free of language sections,
        // and each bit's status classes hold no output classes.
        EXPECT_EQ(type.highestBit, 128);
        ASSERT_EQ(type.bits.size(), 8U);
        for (std::size_t i = 0; i < 8; ++i) {
            // Bits are stored from the top down: i = 0 gives 0x80, and i = 7 gives 0x01.
            EXPECT_EQ(type.bits[i].first, 0x80 >> i);
            auto& bit = dynamic_cast<substitute::BitEnumItem&>(*type.bits[i].second);
            EXPECT_EQ(bit.description.size(), lengths[i]) << utf8(name) << " bit " << i;
            EXPECT_TRUE(tags(bit.description).empty());
            EXPECT_TRUE(
                dynamic_cast<substitute::OutputClassList&>(
                    *dynamic_cast<substitute::StatusClassSet&>(*bit.statusClasses).outputClasses)
                    .items.empty());
        }
    }
    compute(u"xmtr_specific_status_0");
    auto& bit =
        dynamic_cast<substitute::BitEnumItem&>(*typeOf(u"xmtr_specific_status_0").bits[7].second);
    // The 57 characters are two rows padded to 21 ("SENSOR OVERPRESSURE  ", "REFER TO MANUAL
    // ") followed by a last row of 15.
    EXPECT_EQ(bit.description, u"SENSOR OVERPRESSURE  REFER TO MANUAL      ERROR   NO. 115");
}

} // namespace
} // namespace variables_test
