// The component's two creatable classes, made by their class factories.
#pragma once

#include <windows.h>

namespace com {

// Each returns a new object holding one reference, which the caller owns.
IUnknown* newKernelInformation();
IUnknown* newDataModel();

} // namespace com
