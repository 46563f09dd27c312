// The scripted method-execution context of the substitute host.
#pragma once

#include <memory>

#include "host/methods.h"
#include "substitute/recorder.h"

namespace substitute {

class Host;

host::Ref<host::MethodContext> makeMethodContext(const RecorderRef& recorder, Host* host);

// The current value of a variable as a host shows it: an enumeration's text, a number in the
// display format, text as it stands, followed by the constant unit.
std::u16string formatValue(Host& host, const std::u16string& name);

// A prompt with "%{0}", "%{1}", ... replaced by the current values of the variables whose ids
// the id list holds, formatted with their display format and constant unit.
std::u16string formatPrompt(Host& host, const std::u16string& prompt, const host::Variant& ids);

} // namespace substitute
