/*
 * Fills a host Variable from one Row in a fixed order: label and help, class flags, read and write
 * handling, the type with its formats, ranges and default, enumeration entries and bits, the
 * indexed array, the unit, the action lists and validity. Row members ending in When are
 * callbacks, evaluated against one DeviceState that is built from the call at the start of each
 * build and shared by every group. TypeEntries takes both the row's fixed entries and those added
 * by entriesWhen, and its text lookup also names the bits. applyValidity reruns the validity group
 * alone.
 */
#include "dd/variables/builder.h"

#include <algorithm>
#include <string>

#include "dd/common/registration.h"

namespace dd::variables {

namespace {

using host::Ref;

// I2 bounds are narrowed to a 16-bit integer so the Variant holds that type; every other kind
// passes the value unchanged.
host::Variant boundValue(const Bound& b) {
    if (b.kind == Bound::Kind::I2) {
        return static_cast<std::int16_t>(b.value);
    }
    return b.value;
}

void setLabelAndHelp(const Row& row, const Ref<host::Variable>& var) {
    if (row.label) {
        var->put_Label(*row.label);
    }
    if (row.help) {
        var->put_Help(*row.help);
    }
}

void setClasses(const Row& row, DeviceState& state, const Ref<host::Variable>& var) {
    const Ref<host::ClassSet> classes = var->get_Classes();
    // Every flag below kClassCodes is cleared first, so no flag survives from an earlier build; a
    // mask of 0b101 then sets flags 0 and 2, and mask bits at kClassCodes or above are ignored.
    for (std::int32_t c = 0; c < kClassCodes; ++c) {
        classes->put_Flag(c, false);
    }
    const ClassMask mask = row.classesWhen != nullptr ? row.classesWhen(state) : row.classes;
    for (std::int32_t c = 0; c < kClassCodes; ++c) {
        if ((mask & (1U << static_cast<unsigned>(c))) != 0) {
            classes->put_Flag(c, true);
        }
    }
}

void setHandling(const Row& row, DeviceState& state, const Ref<host::Variable>& var) {
    // NotSet leaves both handling flags as the host had them.
    if (row.handling == Handling::NotSet) {
        return;
    }
    var->put_Handling(host::kWriteHandling, false);
    var->put_Handling(host::kReadHandling, false);
    const bool read = row.handling == Handling::Read || row.handling == Handling::ReadWrite;
    if (read) {
        var->put_Handling(host::kReadHandling, true);
    }
    // The condition is read only after the read flag is set.
    const bool write = row.handling == Handling::Write || row.handling == Handling::ReadWrite ||
                       (row.writableWhen != nullptr && row.writableWhen(state));
    // writableWhen is called only for a Read row, since Write and ReadWrite short-circuit the
    // test; a Read row whose callback returns true ends up with both flags.
    if (write) {
        var->put_Handling(host::kWriteHandling, true);
    }
}

void setRanges(const Row& row, const Ref<host::VariableType>& type) {
    // A rangeCount of 0 still writes one range, ranges[0] at host index 0; a count of n writes
    // ranges[0] to ranges[n-1] at indices 1 to n, so a count of 2 puts ranges.at(1) at index 2.
    const std::size_t count = row.rangeCount == 0 ? 1 : static_cast<std::size_t>(row.rangeCount);
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int32_t>(row.rangeCount == 0 ? 0 : i + 1);
        const Range& r = row.ranges.at(i);
        if (r.min.kind != Bound::Kind::None) {
            type->put_MinValue(index, boundValue(r.min));
        }
        if (r.max.kind != Bound::Kind::None) {
            type->put_MaxValue(index, boundValue(r.max));
        }
    }
}

Ref<host::VariableType> setType(const ComputeCall& call, const Row& row, DeviceState& state,
                                const Ref<host::Variable>& var) {
    Ref<host::VariableType> type;
    if (row.type == host::kFloat) {
        // A FLOAT gets a type object of its own on every call.
        type = call.library.create<host::VariableType>();
        var->putref_Type(type);
    } else {
        // Other types reuse the type object the variable already holds, so settings this function
        // skips keep their earlier values.
        type = var->get_Type();
    }
    type->put_TypeCode(row.type);
    if (row.size != 0) {
        type->put_Size(row.size);
    }
    // Only FLOAT and unsigned integer rows get scaling, formats and ranges; the %G defaults come
    // first, then the row's fixed formats, then displayWhen, so a row with both display and
    // displayWhen shows the callback's format.
    if (row.type == host::kFloat || row.type == host::kUnsignedInteger) {
        type->put_ScalingFactor(std::int16_t{1});
        type->put_DisplayFormat(u"%G");
        type->put_EditFormat(u"%G");
        type->put_RangeCount(row.rangeCount);
        if (row.display) {
            type->put_DisplayFormat(*row.display);
        }
        if (row.edit) {
            type->put_EditFormat(*row.edit);
        }
        setRanges(row, type);
        if (row.displayWhen != nullptr) {
            type->put_DisplayFormat(row.displayWhen(state));
        }
    }
    return type;
}

// Adds enumeration entries to the type; entries without a text of their own take the text of
// the same entry of the row's code table, read at this moment.
class TypeEntries final : public EntrySink {
  public:
    TypeEntries(const ComputeCall& call, const Row& row, DeviceState& state,
                Ref<host::VariableType> type)
        : call_(call), row_(row), state_(state), type_(std::move(type)) {}

    void add(const EnumEntry& entry) override {
        const Ref<host::EnumItem> item = call_.library.create<host::EnumItem>();
        item->put_Value(entry.value);
        item->put_Description(text(entry.description, entry.value));
        item->put_Help(entry.help);
        type_->AddItem(entry.value, item);
    }

    // The entry's own text, or the code table's text kept until the next call.
    std::u16string_view text(std::u16string_view own, std::int32_t value) {
        // The code table is read only when the entry's own text is empty and the row names a
        // table: an entry with code 3 and no text, in a row with describedBy set, takes the
        // table's text for code 3.
        if (own.empty() && !row_.describedBy.empty()) {
            described_ = state_.description(row_.describedBy, value);
            return described_;
        }
        return own;
    }

  private:
    const ComputeCall& call_;
    const Row& row_;
    DeviceState& state_;
    Ref<host::VariableType> type_;
    // Owns the text last read from a code table; text returns a view into it, so each caller
    // stores that text before calling text again.
    std::u16string described_;
};

void addBits(const ComputeCall& call, const Row& row, TypeEntries& texts,
             const Ref<host::VariableType>& type) {
    // HighestBit is the largest mask among the bits, starting from 0: masks 1, 2 and 8 give 8.
    std::int32_t highest = 0;
    for (const BitEntry& bit : row.bits) {
        highest = std::max(highest, bit.mask);
    }
    type->put_HighestBit(highest);
    for (const BitEntry& bit : row.bits) {
        const Ref<host::BitEnumItem> item = call.library.create<host::BitEnumItem>();
        item->put_Value(bit.mask);
        item->put_Description(texts.text(bit.description, bit.mask));
        item->put_Help(u"");
        item->putref_Actions(nullptr);
        item->putref_Classes(nullptr);
        item->putref_StatusClasses(call.library.create<host::StatusClassSet>());
        const Ref<host::StatusClassSet> status = item->get_StatusClasses();
        status->putref_OutputClasses(call.library.create<host::OutputClassList>());
        // Only the low 16 bits of statusClasses are read; 0x0005 sets status flags 0 and 2.
        for (std::int32_t c = 0; c < 16; ++c) {
            if ((bit.statusClasses & (1U << static_cast<unsigned>(c))) != 0) {
                status->put_Flag(c, true);
            }
        }
        for (const OutputClassRow& outputRow : bit.outputs) {
            const Ref<host::OutputClass> output = call.library.create<host::OutputClass>();
            output->put_OutputKind(outputRow.kind);
            output->put_Flag(0, outputRow.manual);
            output->put_Flag(1, outputRow.bad);
            status->get_OutputClasses()->Add(output);
        }
        type->AddBit(bit.mask, item);
    }
}

// The valid indices are the indices of the array's elements at this moment.
void setIndexedArray(const ComputeCall& call, const Row& row, const Ref<host::VariableType>& type) {
    const auto ref = newRef(call.library, row.indexes, host::kItemArrayKind);
    // The array is fetched from the kernel through a reference built from row.indexes, and the
    // array form of its definition becomes the type's indexed array.
    type->putref_IndexedArray(call.kernel->GetArray(ref)->get_Definition()->get_AsArray());
    type->putref_ValidIndexes(call.library.create<host::IndexList>());
    const Ref<host::IndexList> valid = type->get_ValidIndexes();
    for (const Ref<host::ArrayElement>& element :
         type->get_IndexedArray()->get_Elements()->Enumerate()) {
        valid->Add(element->get_Index());
    }
}

void setUnit(const Row& row, DeviceState& state, const Ref<host::Variable>& var) {
    if (row.unit) {
        var->put_ConstantUnit(*row.unit);
    }
    if (row.unitWhen != nullptr) {
        // With unitWhen the unit is cleared first, so a callback returning nothing leaves an empty
        // unit even when the row has a fixed one, and a returned unit replaces the fixed one.
        var->put_ConstantUnit(u"");
        if (const auto unit = row.unitWhen(state)) {
            var->put_ConstantUnit(*unit);
        }
    }
}

Ref<host::ItemList> actionList(const ComputeCall& call, std::u16string_view method) {
    Ref<host::ItemList> list = call.library.create<host::ItemList>();
    list->Add(newRef(call.library, method, host::kMethodKind), 1, 0);
    return list;
}

void setActions(const ComputeCall& call, const Row& row, const Ref<host::Variable>& var) {
    // Each action list is set only when the row names its method; otherwise the variable's list is
    // left alone.
    if (row.preEdit) {
        var->putref_PreEditActions(actionList(call, *row.preEdit));
    }
    if (row.postEdit) {
        var->putref_PostEditActions(actionList(call, *row.postEdit));
    }
    if (row.postRead) {
        var->putref_PostReadActions(actionList(call, *row.postRead));
    }
    if (row.postWrite) {
        var->putref_PostWriteActions(actionList(call, *row.postWrite));
    }
}

void setValidity(const Row& row, DeviceState& state, const Ref<host::Variable>& var) {
    // neverValid wins over validWhen; a row with neither leaves validity unchanged.
    if (row.neverValid) {
        var->put_Validity(false);
    } else if (row.validWhen != nullptr) {
        var->put_Validity(true);
        var->put_Validity(row.validWhen(state));
    }
}

} // namespace

void buildVariable(const ComputeCall& call, const Row& row, const Ref<host::Variable>& var) {
    // One DeviceState per build, shared by every group below, so all callbacks read the same state
    // object.
    DeviceState state(call);
    setLabelAndHelp(row, var);
    setClasses(row, state, var);
    setHandling(row, state, var);
    const Ref<host::VariableType> type = setType(call, row, state, var);
    if (row.defaultValue) {
        type->put_DefaultValue(*row.defaultValue);
    }
    TypeEntries entries(call, row, state, type);
    // Fixed entries go in before those that entriesWhen adds.
    entries.addAll(row.entries);
    if (row.entriesWhen != nullptr) {
        row.entriesWhen(state, entries);
    }
    if (!row.bits.empty()) {
        // Bits share TypeEntries, so a bit without its own description takes the code table's text
        // for its mask.
        addBits(call, row, entries, type);
    }
    if (!row.indexes.empty()) {
        setIndexedArray(call, row, type);
    }
    setUnit(row, state, var);
    setActions(call, row, var);
    setValidity(row, state, var);
}

void applyValidity(const ComputeCall& call, const Row& row, const Ref<host::Variable>& var) {
    DeviceState state(call);
    setValidity(row, state, var);
}

} // namespace dd::variables
