/*
 * Finds a response code's meaning by scanning every computed command whose number matches, then
 * that command's response-code list. A match gives its description in the host's language and
 * carries data when the code is 0 or its type is in classes 0 to 2. Otherwise HART's universal
 * meaning, then a generic numbered text, is used; both carry data only for code 0.
 */
#include "substitute/responses.h"

#include "hart/response_codes.h"
#include "substitute/host.h"
#include "text/localized_text.h"

namespace substitute {

namespace {

// Response-code classes of the definitions: success, miscellaneous warning, data-entry warning.
constexpr std::int32_t kSuccessClass = 0;
constexpr std::int32_t kLastWarningClass = 2;

} // namespace

ResponseMeaning responseMeaning(Host& host, std::int16_t command, std::uint8_t code) {
    for (const auto& name : host.names(host::kCommandKind)) {
        auto* cmd = dynamic_cast<Command*>(host.computed(host::kCommandKind, name).get());
        if (cmd == nullptr || cmd->number != command) {
            continue;
        }
        auto* list = dynamic_cast<ResponseCodeList*>(cmd->responseCodes.get());
        // A command with no list of this type scans an empty one, so the search moves on to later
        // commands with the same number.
        for (const auto& rc : list != nullptr ? list->items : decltype(list->items){}) {
            auto* c = static_cast<ResponseCode*>(rc.get());
            if (c->value == code) {
                // For example, code 8 of type 1 carries data, while type 3 does not.
                return {std::u16string(text::pick(c->description, host.language)),
                        code == 0 || (c->type >= kSuccessClass && c->type <= kLastWarningClass)};
            }
        }
    }
    if (const auto universal = hart::universalResponse(code)) {
        return {host::fromUtf8(*universal), code == 0};
    }
    return {u"Response code " + host::fromUtf8(std::to_string(code)), code == 0};
}

} // namespace substitute
