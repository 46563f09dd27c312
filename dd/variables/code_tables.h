// PLACEHOLDER until the code tables land: a few entries per table, only so that the variable
// table builds and the variables that read their texts through the Kernel find an entry.
// The real file replaces this one as a whole; its interface is the same.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Each entry gives a code, a short text and a help text; the constant after each table names one
// of that table's codes, here 20 out of 1 and 20.
inline constexpr std::array<EnumEntry, 2> kRosemountModelCode{
    {
     {1, u"3051", u""},
     {20, u"3001S HTG", u""},
     }
};
inline constexpr std::int32_t kRosemountModelCodeDefault = 20;

// A table of one entry, whose code 11 is also the value of the constant below.
inline constexpr std::array<EnumEntry, 1> kRosemountAnalyticalModelCode{
    {
     {11, u"Placeholder 11", u""},
     }
};
inline constexpr std::int32_t kRosemountAnalyticalModelCodeDefault = 11;

// One entry; its code 15 matches the constant below.
inline constexpr std::array<EnumEntry, 1> kKayrayModelCode{
    {
     {15, u"Placeholder 15", u""},
     }
};
inline constexpr std::int32_t kKayrayModelCodeDefault = 15;

// One entry, code 21, matching the constant below.
inline constexpr std::array<EnumEntry, 1> kMicroMotionModelCode{
    {
     {21, u"Placeholder 21", u""},
     }
};
inline constexpr std::int32_t kMicroMotionModelCodeDefault = 21;

// Texts may hold language sections: the part before the first bar is the base text, and each pair
// after it is a tag such as fr, de or kt followed by the text for that tag; the help text of code
// 1 uses the same layout, while code 253 has a single section and no help.
inline constexpr std::array<EnumEntry, 2> kUnitsCode{
    {
     {1, u"inH2O|fr|inH20|kt|.b.inH2O.e.",
         u"Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch "
         u"Wassersäule bei 20°C (68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"},
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kUnitsCodeDefault = 253;

// Codes 0 and 1 come first, and 253, the default, comes last.
inline constexpr std::array<EnumEntry, 3> kTransferFunctionCode{
    {
     {0, u"Linear", u""},
     {1, u"Square root", u""},
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kTransferFunctionCodeDefault = 253;

// A table of one entry, code 253, which is also the default.
inline constexpr std::array<EnumEntry, 1> kMaterialCode{
    {
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kMaterialCodeDefault = 253;

// Same layout as the table above, with 253 as both its only code and its default.
inline constexpr std::array<EnumEntry, 1> kAlarmSelectionCode{
    {
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kAlarmSelectionCodeDefault = 253;

// Codes 0 and 1 are followed by 250 to 253, the last of which is the default.
inline constexpr std::array<EnumEntry, 6> kWriteProtectCode{
    {
     {0, u"No", u""},
     {1, u"Yes", u""},
     {250, u"Not used", u""},
     {251, u"None", u""},
     {252, u"Unknown", u""},
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kWriteProtectCodeDefault = 253;

// 79 entries: codes 1 to 74 in order, then 100, then 250 to 253; adding an entry beyond 79 fails
// to compile until the count in the type is raised.
inline constexpr std::array<EnumEntry, 79> kCompanyIdentificationCode{
    {
     {1, u"Company 1", u""}, {2, u"Company 2", u""}, {3, u"Company 3", u""},
     {4, u"Company 4", u""}, {5, u"Company 5", u""}, {6, u"Company 6", u""},
     {7, u"Company 7", u""}, {8, u"Company 8", u""}, {9, u"Company 9", u""},
     {10, u"Company 10", u""}, {11, u"Company 11", u""}, {12, u"Company 12", u""},
     {13, u"Company 13", u""}, {14, u"Company 14", u""}, {15, u"Company 15", u""},
     {16, u"Company 16", u""}, {17, u"Company 17", u""}, {18, u"Company 18", u""},
     {19, u"Company 19", u""}, {20, u"Company 20", u""}, {21, u"Company 21", u""},
     {22, u"Company 22", u""}, {23, u"Company 23", u""}, {24, u"Company 24", u""},
     {25, u"Company 25", u""}, {26, u"Company 26", u""}, {27, u"Company 27", u""},
     {28, u"Company 28", u""}, {29, u"Company 29", u""}, {30, u"Company 30", u""},
     {31, u"Company 31", u""}, {32, u"Company 32", u""}, {33, u"Company 33", u""},
     {34, u"Company 34", u""}, {35, u"Company 35", u""}, {36, u"Company 36", u""},
     {37, u"Company 37", u""}, {38, u"Company 38", u""}, {39, u"Company 39", u""},
     {40, u"Company 40", u""}, {41, u"Company 41", u""}, {42, u"Company 42", u""},
     {43, u"Company 43", u""}, {44, u"Company 44", u""}, {45, u"Company 45", u""},
     {46, u"Company 46", u""}, {47, u"Company 47", u""}, {48, u"Company 48", u""},
     {49, u"Company 49", u""}, {50, u"Company 50", u""}, {51, u"Company 51", u""},
     {52, u"Company 52", u""}, {53, u"Company 53", u""}, {54, u"Company 54", u""},
     {55, u"Company 55", u""}, {56, u"Company 56", u""}, {57, u"Company 57", u""},
     {58, u"Company 58", u""}, {59, u"Company 59", u""}, {60, u"Company 60", u""},
     {61, u"Company 61", u""}, {62, u"Company 62", u""}, {63, u"Company 63", u""},
     {64, u"Company 64", u""}, {65, u"Company 65", u""}, {66, u"Company 66", u""},
     {67, u"Company 67", u""}, {68, u"Company 68", u""}, {69, u"Company 69", u""},
     {70, u"Company 70", u""}, {71, u"Company 71", u""}, {72, u"Company 72", u""},
     {73, u"Company 73", u""}, {74, u"Company 74", u""}, {100, u"Company 100", u""},
     {250, u"Not used", u""}, {251, u"None", u""}, {252, u"Unknown", u""},
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kCompanyIdentificationCodeDefault = 253;

// One entry, 253, which is also the default.
inline constexpr std::array<EnumEntry, 1> kBurstModeControlCode{
    {
     {253, u"Spcl", u""},
     }
};
inline constexpr std::int32_t kBurstModeControlCodeDefault = 253;

// Codes 0 to 2; the default 2 is the last entry.
inline constexpr std::array<EnumEntry, 3> kPhysicalSignalingCodes{
    {
     {0, u"Bell 202 Current", u""},
     {1, u"Bell 202 Voltage", u""},
     {2, u"RS-485", u""},
     }
};
inline constexpr std::int32_t kPhysicalSignalingCodesDefault = 2;

// Codes 1, 2 and 4 are distinct powers of two; the default names the last of them.
inline constexpr std::array<EnumEntry, 3> kFlagAssignment{
    {
     {1, u"Multi-Sensor Field Device", u""},
     {2, u"EEPROM Control Required", u""},
     {4, u"Protocol Bridge Device", u""},
     }
};
inline constexpr std::int32_t kFlagAssignmentDefault = 4;

// A single entry, code 0, which the default also names.
inline constexpr std::array<EnumEntry, 1> kOperatingModeCode{
    {
     {0, u"Normal", u""},
     }
};
inline constexpr std::int32_t kOperatingModeCodeDefault = 0;

// One entry, code 4, matching the default below.
inline constexpr std::array<EnumEntry, 1> kAnalogOutputNumbersCode{
    {
     {4, u"Placeholder 4", u""},
     }
};
inline constexpr std::int32_t kAnalogOutputNumbersCodeDefault = 4;

} // namespace dd::variables
