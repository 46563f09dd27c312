// The component's collection as automation clients drive it: Add with any key, Before and After,
// Item and Remove with any index, in any order. Every refused call carries one of the host
// language's error numbers and leaves the collection as it was; an accepted Add is found under
// its key, and Count follows every change.
#include <fuzzer/FuzzedDataProvider.h>

#include "dd/common/collection.h"
#include "host/run_time_errors.h"
#include "values.h"

namespace {

using host::RunTimeError;

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Keys that often collide in letter case, or any text (or any value) at all.
host::Variant consumeIndex(FuzzedDataProvider& in) {
    static const char16_t* const keys[] = {u"rc", u"RC",    u"Ärger", u"äRGER",
                                           u"",   u"ΔΕΛΤΑ", u"δελτα"};
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return std::u16string(keys[in.ConsumeIntegralInRange<std::size_t>(0, 6)]);
    case 1:
        return in.ConsumeIntegralInRange<std::int32_t>(-1, 6);
    default:
        return fuzz::consumeVariant(in);
    }
}

bool knownError(std::int32_t code) {
    for (const RunTimeError e :
         {RunTimeError::InvalidProcedureCall, RunTimeError::SubscriptOutOfRange,
          RunTimeError::TypeMismatch, RunTimeError::KeyAlreadyAssociated}) {
        if (code == host::runTimeError(e)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    dd::Collection c;
    std::int32_t next = 0;
    while (in.remaining_bytes() > 0) {
        const auto before = c.Enumerate();
        const int op = in.ConsumeIntegralInRange(0, 2);
        try {
            if (op == 0) {
                const host::Variant key = consumeIndex(in);
                const host::Variant at = in.ConsumeBool() ? consumeIndex(in) : host::Empty{};
                const host::Variant behind = in.ConsumeBool() ? consumeIndex(in) : host::Empty{};
                const std::int32_t tag = next++;
                c.Add(tag, key, at, behind);
                require(c.get_Count() == static_cast<std::int32_t>(before.size()) + 1);
                if (key.holds<std::u16string>()) {
                    require(c.Item(key) == host::Variant(tag));
                }
            } else if (op == 1) {
                (void)c.Item(consumeIndex(in));
            } else {
                c.Remove(consumeIndex(in));
                require(c.get_Count() == static_cast<std::int32_t>(before.size()) - 1);
            }
        } catch (const host::Error& e) {
            require(knownError(e.code()));
            require(c.Enumerate() == before);
        }
        // Positions 1 to Count give the elements in order.
        const auto items = c.Enumerate();
        require(c.get_Count() == static_cast<std::int32_t>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            require(c.Item(static_cast<std::int32_t>(i + 1)) == items[i]);
        }
    }
    return 0;
}
