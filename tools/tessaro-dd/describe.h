// The items as the substitute host holds them, as JSON documents for `show`.
#pragma once

#include <nlohmann/json.hpp>

#include "substitute/host.h"

namespace tool {

// Runs the kind's Compute... member for the item and describes what the host then holds,
// with the diagnostics the call sent to the error sink.
nlohmann::ordered_json describeItem(substitute::Host& host, host::ItemKind kind,
                                    const std::u16string& name);

nlohmann::ordered_json describeValue(const host::Variant& value);

// How documents are dumped: text that is not UTF-8 becomes U+FFFD instead of an exception.
inline constexpr auto kReplaceInvalid = nlohmann::ordered_json::error_handler_t::replace;
std::string describeRef(const host::Ref<host::ItemRef>& ref);

} // namespace tool
