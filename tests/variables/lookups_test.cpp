// Definitions that look things up through the Kernel: code-table texts and the elements of
// the item array an index variable selects in.
#include <gtest/gtest.h>

#include "dd/common/registration.h"
#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

class Lookups : public VariableTest {
  protected:
    // The host's entry of a code table, after the table has been computed once.
    substitute::EnumItem& tableEntry(std::u16string_view table, std::int32_t value) {
        // The table is computed first so its type object holds items. The returned reference is
        // the host's own entry, so editing it changes what later lookups read. A missing value
        // throws.
        host_.computed(host::kVariableKind, table);
        for (const auto& [v, item] : typeOf(table).items) {
            if (v == value) {
                return dynamic_cast<substitute::EnumItem&>(*item);
            }
        }
        throw std::runtime_error("no entry");
    }
    // A mask that is not found yields a marker string, so a mismatch shows up as an unequal text
    // instead of an exception.
    std::u16string bitText(std::u16string_view name, std::int32_t mask) {
        for (const auto& [m, item] : typeOf(name).bits) {
            if (m == mask) {
                return std::u16string(dynamic_cast<substitute::BitEnumItem&>(*item).description);
            }
        }
        return u"<no bit>";
    }
    std::u16string entryText(std::u16string_view name, std::int32_t value) {
        for (const auto& [v, text] : entriesOf(name)) {
            if (v == value) {
                return text;
            }
        }
        return u"<no entry>";
    }
};

// A variable's entry text must come from the code table and be read again on every compute. After
// the host's entry is overwritten, recomputing must show the new text, so nothing keeps the first
// reading.
TEST_F(Lookups, DescriptionsFollowTheHostsCodeTableEntries) {
    struct Case {
        std::u16string variable;
        std::u16string table;
        std::int32_t value;
        bool bit;
    };
    const std::vector<Case> cases = {
        {u"physical_signaling_code",   u"physical_signaling_codes",    2,   false},
        {u"write_protect",             u"write_protect_code",          251, false},
        {u"private_label_distributor", u"company_identification_code", 100, false},
        {u"output_transfer_function",  u"transfer_function_code",      0,   false},
        {u"device_flags",              u"flag_assignment",             4,   true }
    };
    for (const auto& c : cases) {
        auto& entry = tableEntry(c.table, c.value);
        // The text is copied here because entry refers to the live description, which is
        // overwritten below.
        const std::u16string original(entry.description);
        compute(c.variable);
        // device_flags is a bit enumeration, so its text sits among the bits keyed by mask, and
        // c.value (4) serves as that mask.
        const auto before = c.bit ? bitText(c.variable, c.value) : entryText(c.variable, c.value);
        EXPECT_EQ(before, original) << utf8(c.variable);

        // The replacement text keeps the sectioned form that localized texts use.
        entry.description = u"changed by the host|de|vom Host geändert";
        compute(c.variable);
        const auto after = c.bit ? bitText(c.variable, c.value) : entryText(c.variable, c.value);
        EXPECT_EQ(after, u"changed by the host|de|vom Host geändert") << utf8(c.variable);
    }
}

// Six entries are added, yet the compute's journal holds exactly one line starting with
// Kernel#1.GetVariable, so entries with their own texts make no kernel read.
TEST_F(Lookups, EntriesWithTextsOfTheirOwnDoNotAskTheTable) {
    compute(u"output_transfer_function");
    EXPECT_EQ(valuesOf(u"output_transfer_function"),
              (std::vector<std::int32_t>{0, 1, 243, 241, 240, 242}));
    int reads = 0;
    for (const auto& line : journalOf(u"output_transfer_function")) {
        // A position of 0 means the summarized line starts with that prefix, which is the object
        // and member of the call.
        reads += line.find("Kernel#1.GetVariable") == 0 ? 1 : 0;
    }
    EXPECT_EQ(reads, 1);
}

TEST_F(Lookups, AMissingTableEntryFailsTheMemberCleanly) {
    // The table must be computed before its items exist to be edited.
    host_.computed(host::kVariableKind, u"write_protect_code");
    auto& items = typeOf(u"write_protect_code").items;
    std::erase_if(items, [](const auto& e) { return e.first == 252; });
    // Removing 252 from the table makes the compute throw. The entries added before that point (0,
    // 1, 250, 251) remain, so a failure does not undo earlier additions.
    EXPECT_THROW(compute(u"write_protect"), host::Error);
    EXPECT_EQ(valuesOf(u"write_protect"), (std::vector<std::int32_t>{0, 1, 250, 251}));
}

// The index variables need their item arrays. Where the array is not registered yet, the test
// registers one of its own with three elements.
class IndexType : public VariableTest {
  protected:
    substitute::ItemArray& array(const std::u16string& name) {
        if (!host_.find(name, host::kItemArrayKind)) {
            substitute::Recorder::Suspend quiet(host_.recorder());
            auto made = host_.library().create<host::ItemArray>();
            made->Init(dd::newRef(host_.library(), name, host::kItemArrayKind));
            host_.componentModel()->get_Registry()->Add(made->get_Definition());
            for (const std::int16_t index : {3, 1, 7}) {
                addElement(*made, index);
            }
        }
        // This runs whether the array was made here or was already registered.
        host_.computed(host::kItemArrayKind, name);
        return dynamic_cast<substitute::ItemArray&>(*host_.item(host::kItemArrayKind, name));
    }
    void addElement(host::ItemArray& a, std::int16_t index) {
        substitute::Recorder::Suspend quiet(host_.recorder());
        auto element = host_.library().create<host::ArrayElement>();
        element->put_Index(index);
        a.get_Elements()->Add(element, 0, 0);
    }
    // Collects the indices in list order, as the reference the valid indices must equal.
    static std::vector<host::Variant> indicesOf(substitute::ItemArray& a) {
        std::vector<host::Variant> out;
        for (const auto& e : dynamic_cast<substitute::ArrayElementList&>(*a.elements).items) {
            out.emplace_back(e->get_Index());
        }
        return out;
    }
};

// For each index variable, the type must be of kind kIndex with size 1, point at the array, and
// list the array's indices in order as 16-bit variants. Adding element 42 and recomputing shows
// the list is read again on each compute.
TEST_F(IndexType, ValidIndicesAreTheArraysElementsAtTheMomentOfTheCall) {
    for (const auto& [variable, arrayName] : {
             std::pair<std::u16string, std::u16string>{u"variable_array_index",
                                                       u"variable_array_val"                   },
             {u"format_table_index",   u"format_table"}
    }) {
        auto& a = array(arrayName);
        compute(variable);
        auto& type = typeOf(variable);
        EXPECT_EQ(type.typeCode, host::kIndex);
        EXPECT_EQ(type.size, 1);
        // The array is compared through its host base pointer, which is the type indexedArray
        // holds.
        EXPECT_EQ(type.indexedArray.get(), static_cast<host::ItemArray*>(&a));
        auto& valid = dynamic_cast<substitute::IndexList&>(*type.validIndexes);
        EXPECT_EQ(valid.values, indicesOf(a)) << utf8(variable);
        ASSERT_FALSE(valid.values.empty());
        EXPECT_EQ(valid.values[0].kind(), host::Variant::Kind::I2);

        addElement(a, 42);
        compute(variable);
        auto& again = dynamic_cast<substitute::IndexList&>(*typeOf(variable).validIndexes);
        EXPECT_EQ(again.values, indicesOf(a));
        EXPECT_EQ(again.values.back(), host::Variant(std::int16_t{42}));
    }
}

// The test only applies when format_table is unregistered; computing the index variable must then
// throw instead of building a type without an array.
TEST_F(IndexType, AnArrayTheHostDoesNotKnowFailsTheMemberCleanly) {
    if (host_.find(u"format_table", host::kItemArrayKind)) {
        GTEST_SKIP() << "format_table is registered";
    }
    EXPECT_THROW(compute(u"format_table_index"), host::Error);
}

} // namespace
} // namespace variables_test
