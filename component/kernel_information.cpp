/*
 * Answers the host's device-identity queries from fixed data and keeps no state, so the const
 * methods may be called in any order. Names, description, server name and version are copied from
 * the identity constants. Both icons are decoded from the built-in resource bytes on every call.
 * ServerPath asks the platform for the module's folder, and standard menu positions map to menu
 * names through a small fixed table.
 */
#include "component/kernel_information.h"

#include <array>
#include <utility>

#include "component/identity.h"
#include "component/resources.h"

namespace component {

namespace {
// The menus that fill the host's standard menu positions; 7 to 10 stay empty.
constexpr std::array<std::pair<std::int32_t, std::u16string_view>, 8> kStdMenuEntries{
    {
     {1, u"UploadMenuDTM"},
     {2, u"menu_Print_Offline"},
     {3, u"menu_Print_Online"},
     {4, u"menuObserveTrend"},
     {5, u"menuObserveTrend"},
     {6, u"__QMX__status_display"},
     {11, u"menu_Simulation"},
     {12, u"__QMX__connection_menu"},
     }
};
} // namespace

// Decodes on every call, so a resource that is not an uncompressed 24-bit icon throws host::Error
// here instead of returning an empty picture.
Picture KernelInformation::ManufacturerIcon() const {
    return decodeIcon(resources::manufacturerIcon());
}

std::u16string KernelInformation::ManufacturerName() const {
    return std::u16string(identity::kManufacturerName);
}

Picture KernelInformation::DeviceIcon() const {
    return decodeIcon(resources::deviceIcon());
}

std::u16string KernelInformation::DeviceName() const {
    return std::u16string(identity::kDeviceName);
}

std::u16string KernelInformation::DeviceDescription() const {
    return std::u16string(identity::kDeviceDescription);
}

std::u16string KernelInformation::ExternalHelpFile() const {
    return {};
}

// Linear search through the eight pairs that returns the first match. Positions 4 and 5 both give
// menuObserveTrend, and any position not listed (such as 0, 7 to 10, 13 or a negative number)
// gives an empty string.
std::u16string KernelInformation::StdMenuEntry(std::int32_t menuId) const {
    for (const auto& [id, name] : kStdMenuEntries) {
        if (id == menuId) {
            return std::u16string(name);
        }
    }
    return {};
}

// No extended menus are offered, so every index gives an empty string.
std::u16string KernelInformation::ExtMenuEntry(std::int32_t /*index*/) const {
    return {};
}

void KernelInformation::GetExtMenuDescription(std::int32_t /*index*/,
                                              std::int32_t& /*applicationId*/,
                                              std::u16string& /*name*/,
                                              std::u16string& /*description*/) const {}

// The only answer not fixed at build time; it throws host::Error when the platform cannot locate
// the module.
std::u16string KernelInformation::ServerPath() const {
    return moduleFolder();
}

std::u16string KernelInformation::ServerName() const {
    return std::u16string(identity::kServerName);
}

std::u16string KernelInformation::GetLocalVersion() const {
    return std::u16string(identity::kLocalVersion);
}

} // namespace component
