// Host strings and numbers into the core: UTF-8 and UTF-16 conversion, numbers read from texts,
// integer narrowing, and positions and keys into the component's own collection.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>

#include "dd/common/collection.h"
#include "host/variant.h"
#include "text/localized_text.h"

namespace {

template <class F> void refusedCleanly(F&& f) {
    try {
        f();
    } catch (const host::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // UTF-8 in: what is accepted must round-trip exactly.
    refusedCleanly([&] {
        const std::u16string text = host::fromUtf8(bytes);
        if (host::toUtf8(text) != bytes) {
            __builtin_trap();
        }
    });
    // The same bytes as UTF-16 code units.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    refusedCleanly([&] {
        const std::string utf8 = host::toUtf8(units);
        if (host::fromUtf8(utf8) != units) {
            __builtin_trap();
        }
    });
    (void)host::toUtf8Lossy(units);
    (void)text::pick(units, u"de");
    refusedCleanly([&] {
        const double value = host::Variant(units).number();
        if (!std::isfinite(value)) {
            __builtin_trap();
        }
    });

    FuzzedDataProvider in(data, size);
    const double number = in.ConsumeFloatingPoint<double>();
    refusedCleanly([&] { (void)host::narrow<std::int16_t>(number); });
    refusedCleanly([&] { (void)host::narrow<std::int32_t>(number); });
    refusedCleanly([&] { (void)host::narrow<std::uint8_t>(number); });

    dd::Collection collection;
    const int entries = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < entries; ++i) {
        refusedCleanly([&] {
            collection.Add(std::int32_t{i}, host::fromUtf8(in.ConsumeRandomLengthString(8)));
        });
    }
    refusedCleanly([&] { (void)collection.Item(number); });
    refusedCleanly([&] { (void)collection.Item(in.ConsumeIntegral<std::int32_t>()); });
    refusedCleanly(
        [&] { (void)collection.Item(host::fromUtf8(in.ConsumeRemainingBytesAsString())); });
    return 0;
}
