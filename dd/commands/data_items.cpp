#include "dd/commands/data_items.h"

#include <string>

#include "dd/common/registration.h"

namespace dd::commands {

namespace {

constexpr std::u16string_view kDynamicVariables = u"dynamic_variables";
constexpr std::u16string_view kEvaluatesToNothing = u": reference evaluates to Nothing";
constexpr std::u16string_view kMustBeVariable = u": reference must evaluate to variable";
constexpr std::int32_t kConstantType = 0;
constexpr std::int32_t kReferenceType = 1;

void report(const ComputeCall& call, std::u16string_view position, std::u16string_view problem) {
    call.model->get_ErrorSink()->ReportError(std::u16string(position) + std::u16string(problem));
}

void setFlags(const host::Ref<host::DataItem>& item, Flags flags) {
    if ((flags & kInfo) != 0) {
        item->put_IsInfo(true);
    }
    if (flags == kIndexInfo) {
        item->put_IsIndex(true);
    }
}

host::Ref<host::ItemDefinition> arrayDefinition(const ComputeCall& call,
                                                std::u16string_view array) {
    return call.kernel->GetArray(newRef(call.library, array, host::kItemArrayKind))
        ->get_Definition();
}

void fillConstant(const host::Ref<host::DataItem>& item, const DataItemRow& row) {
    item->put_Type(kConstantType);
    item->put_Constant(host::Variant(row.number));
}

void fillVariable(const ComputeCall& call, const host::Ref<host::DataItem>& item,
                  const DataItemRow& row) {
    item->put_Type(kReferenceType);
    item->putref_Ref(newRef(call.library, row.name, host::kVariableKind));
    item->put_Mask(row.mask);
    setFlags(item, row.flags);
}

// The member is looked up only when the element exists; a missing element therefore reports
// "Nothing" twice, once for the element and once for the absent result.
void fillMember(const ComputeCall& call, const host::Ref<host::DataItem>& item,
                const DataItemRow& row) {
    item->put_Type(kReferenceType);
    const host::Ref<host::ItemDefinition> array = arrayDefinition(call, kDynamicVariables);
    const host::Ref<host::ItemDefinition> element =
        call.kernel->GetArrayElement(array->get_AsArray(), host::Variant(row.number));
    host::Ref<host::ItemDefinition> found;
    if (!element) {
        report(call, row.position, kEvaluatesToNothing);
    } else {
        found = call.kernel->GetCollectionMember(element->get_AsCollection(),
                                                 host::Variant(std::u16string(row.name)));
    }
    if (!found) {
        report(call, row.position, kEvaluatesToNothing);
        item->putref_Ref(nullptr);
    } else if (const host::Ref<host::ItemRef> ref = found->get_Ref();
               ref->get_Kind() != host::kVariableKind) {
        report(call, row.position, kMustBeVariable);
        item->putref_Ref(nullptr);
    } else {
        item->putref_Ref(ref);
    }
    item->put_Mask(0);
}

// The element follows the index variable's value at this moment; its kind is not examined.
void fillIndexed(const ComputeCall& call, const host::Ref<host::DataItem>& item,
                 const DataItemRow& row) {
    item->put_Type(kReferenceType);
    const host::Ref<host::ItemDefinition> array = arrayDefinition(call, row.name);
    const host::Variant index =
        call.kernel->GetVariable(newRef(call.library, row.indexVariable, host::kVariableKind))
            ->get_Value();
    const host::Ref<host::ItemDefinition> element =
        call.kernel->GetArrayElement(array->get_AsArray(), index);
    if (!element) {
        report(call, row.position, kEvaluatesToNothing);
        item->putref_Ref(nullptr);
    } else {
        item->putref_Ref(element->get_Ref());
    }
    item->put_Mask(0);
    setFlags(item, row.flags);
}

} // namespace

host::Ref<host::DataItem> makeDataItem(const ComputeCall& call, const DataItemRow& row) {
    const host::Ref<host::DataItem> item = call.library.create<host::DataItem>();
    switch (row.source) {
    case Source::Constant:
        fillConstant(item, row);
        break;
    case Source::Variable:
        fillVariable(call, item, row);
        break;
    case Source::Member:
        fillMember(call, item, row);
        break;
    case Source::Indexed:
        fillIndexed(call, item, row);
        break;
    }
    return item;
}

} // namespace dd::commands
