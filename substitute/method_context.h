// The scripted method-execution context of the substitute host.
#pragma once

#include <memory>

#include "host/methods.h"
#include "substitute/recorder.h"

namespace substitute {

class Host;

host::Ref<host::MethodContext> makeMethodContext(const std::shared_ptr<Recorder>& recorder,
                                                 Host* host);

// A prompt with "%{0}", "%{1}", ... replaced by the current values of the variables whose ids
// the id list holds, formatted with their display format and constant unit.
std::u16string formatPrompt(Host& host, const std::u16string& prompt, const host::Variant& ids);

} // namespace substitute
