/*
 * Turns one data-item row into the host's DataItem. A constant becomes type 0 and carries its byte
 * as a Variant. A reference becomes type 1 and carries the object it resolves to now, its mask and
 * its flags.
 */
#include "dd/commands/data_items.h"

namespace dd::commands {

namespace {

constexpr std::int32_t kConstantType = 0;
constexpr std::int32_t kReferenceType = 1;

void setFlags(const host::Ref<host::DataItem>& item, Flags flags) {
    if ((flags & kInfo) != 0) {
        item->put_IsInfo(true);
    }
    // kIndexInfo is 3, which includes the kInfo bit, so an index item also gets IsInfo from the
    // test above.
    if (flags == kIndexInfo) {
        item->put_IsIndex(true);
    }
}

} // namespace

host::Ref<host::DataItem> makeDataItem(const ComputeCall& call, const DataItemRow& row) {
    host::Ref<host::DataItem> item = call.library.create<host::DataItem>();
    // A constant returns early, so it never gets a mask or flags.
    if (row.isConstant) {
        item->put_Type(kConstantType);
        item->put_Constant(host::Variant(row.constant));
        return item;
    }
    item->put_Type(kReferenceType);
    item->putref_Ref(resolve(call, row.reference));
    item->put_Mask(row.mask);
    setFlags(item, row.flags);
    return item;
}

} // namespace dd::commands
