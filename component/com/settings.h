// The component's settings as the COM build reads them from the registry.
#pragma once

#include "dd/common/call.h"

namespace com {

dd::Settings readSettings();

} // namespace com
