// The device identity: the 12 members of IKernelInformation. Everything is constant except
// ServerPath, which the platform reports.
#pragma once

#include <cstdint>
#include <string>

#include "component/picture.h"

namespace component {

class KernelInformation {
  public:
    Picture ManufacturerIcon() const;
    std::u16string ManufacturerName() const;
    Picture DeviceIcon() const;
    std::u16string DeviceName() const;
    std::u16string DeviceDescription() const;
    std::u16string ExternalHelpFile() const;
    std::u16string StdMenuEntry(std::int32_t menuId) const;
    std::u16string ExtMenuEntry(std::int32_t index) const;
    // Leaves the three by-reference arguments as the caller passed them.
    void GetExtMenuDescription(std::int32_t index, std::int32_t& applicationId,
                               std::u16string& name, std::u16string& description) const;
    std::u16string ServerPath() const;
    std::u16string ServerName() const;
    std::u16string GetLocalVersion() const;
};

// The folder that holds the module containing the component, without a trailing separator
// (except at a root). Implemented per platform.
std::u16string moduleFolder();

} // namespace component
