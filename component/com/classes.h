// The component's two creatable classes, each made by its class factory.
#pragma once

#include <windows.h>

namespace com {

// The factories live as long as the module; their references are not counted.
IClassFactory& kernelInformationFactory() noexcept;
IClassFactory& dataModelFactory() noexcept;

} // namespace com
