// Facts about the transmitter that several parts of the component act on: the software
// numbers that separate its firmware versions, the locking code that locks it for good and
// the linearisation modes. Each is named here once.
#pragma once

#include <cstdint>

namespace dd {

// The device this description is made for, as command 0 names it: a host picks a description by
// manufacturer id, device type and device revision.
inline constexpr std::int32_t kManufacturerId = 17;
inline constexpr std::int32_t kDeviceType = 7;
inline constexpr std::int32_t kDeviceRevision = 7;

// The software numbers the device reports in instr_and_softw_no: version 7.1 is 6571, version
// 7.2 is 6572; any number below 6571 is version 7.0.
inline constexpr std::int32_t kVersion71 = 6571;
inline constexpr std::int32_t kVersion72 = 6572;

// security_locking holds this code once the device is locked for good; no edit may write it.
inline constexpr std::int32_t kPermanentLock = 9999;

// The modes of linearisation_mode.
namespace linearisation {
inline constexpr std::int16_t kLinear = 0;
inline constexpr std::int16_t kSquareRoot = 1;
inline constexpr std::int16_t kLevelHorizontalCylinder = 240;
inline constexpr std::int16_t kLevelLinear = 241;
inline constexpr std::int16_t kLevelManual = 242;
inline constexpr std::int16_t kPressurePercent = 243;
} // namespace linearisation

} // namespace dd
