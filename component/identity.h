// Identity constants of the component, shared by the core and the COM shell.
#pragma once

#include <string_view>

namespace component::identity {

inline constexpr std::u16string_view kManufacturerName = u"Varnholt";
inline constexpr std::u16string_view kDeviceName = u"Tessaro S / QTx x3x / V7.1";
inline constexpr std::u16string_view kDeviceDescription = u"Pressure (Absolute/Relative)";
inline constexpr std::u16string_view kServerName = u"QMXVRS_V11070702.dll";
inline constexpr std::u16string_view kLocalVersion = u" 1.4.188.39";

} // namespace component::identity
