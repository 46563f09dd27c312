// The unit enumerations that several variables share: pressure, flow, level and volume units
// by their HART unit codes, with plain descriptions.
#pragma once

#include <array>

#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Listed in display order, not code order, so mbar (8) comes before bar (7). The pressure rows
// default to 237, MPa.
inline constexpr std::array<EnumEntry, 19> kPressureUnits{
    {
     {8, u"mbar", u""}, {7, u"bar", u""}, {11, u"Pa", u""}, {200, u"hPa", u""},
     {12, u"kPa", u""}, {237, u"MPa", u""}, {4, u"mmH2O", u""}, {201, u"mH2O", u""},
     {1, u"inH2O", u""}, {3, u"ftH2O", u""}, {6, u"psi", u""}, {9, u"g/cm2", u""},
     {10, u"kg/cm2", u""}, {202, u"kgf/cm2", u""}, {14, u"atm", u""}, {203, u"lb/ft2", u""},
     {13, u"Torr", u""}, {5, u"mmHg", u""}, {2, u"inHg", u""},
     }
};

// Starts with "%" (57) and ends with "Special" (253); the codes between are in display order.
inline constexpr std::array<EnumEntry, 23> kFlowUnits{
    {
     {57, u"%", u""}, {15, u"ft3min", u""}, {19, u"m3/h", u""}, {24, u"l/s", u""},
     {26, u"ft3/s", u""}, {28, u"m3/s", u""}, {121, u"Nm3/h", u""}, {123, u"Sft3mn", u""},
     {131, u"m3/min", u""}, {136, u"USG/h", u""}, {235, u"USG/d", u""}, {149, u"Mgal/d", u""},
     {71, u"g/min", u""}, {73, u"kg/s", u""}, {74, u"kg/min", u""}, {75, u"kg/h", u""},
     {77, u"t/min", u""}, {78, u"t/h", u""}, {79, u"t/d", u""}, {80, u"lb/s", u""},
     {81, u"lb/min", u""}, {82, u"lb/hr", u""}, {253, u"Special", u""},
     }
};

// The level list writes "i_gal" where the volume list writes "igal".
inline constexpr std::array<EnumEntry, 19> kLevelUnits{
    {
     {57, u"%", u""}, {48, u"cm", u""}, {240, u"dm", u""}, {45, u"m", u""},
     {47, u"inch", u""}, {44, u"ft", u""}, {41, u"l", u""}, {236, u"hl", u""},
     {241, u"cm3", u""}, {242, u"dm3", u""}, {43, u"m3", u""}, {112, u"ft3", u""},
     {40, u"USgal", u""}, {42, u"i_gal", u""}, {64, u"ton", u""}, {61, u"kg", u""},
     {62, u"t", u""}, {63, u"lb", u""}, {253, u"Special", u""},
     }
};

// Unlike the level list, it has the scaled volumes 243 to 246, such as "m3*10" next to "m3" (43),
// and no length units. The totalizer rows default to 253, "Special".
inline constexpr std::array<EnumEntry, 18> kVolumeUnits{
    {
     {57, u"%", u""},
     {41, u"l", u""},
     {236, u"hl", u""},
     {241, u"cm3", u""},
     {242, u"dm3", u""},
     {43, u"m3", u""},
     {243, u"m3*10", u""},
     {244, u"m3*100", u""},
     {112, u"ft3", u""},
     {245, u"ft3*10", u""},
     {246, u"ft3*100", u""},
     {40, u"USgal", u""},
     {42, u"igal", u""},
     {64, u"ton", u""},
     {61, u"kg", u""},
     {62, u"t", u""},
     {63, u"lb", u""},
     {253, u"Special", u""},
     }
};

// At compile time, requires every unit to have a text and a code of its own. A repeated code or a
// padded slot in any of the four lists fails the build.
static_assert(everyEntryDescribed(kPressureUnits) && everyEntryDescribed(kFlowUnits) &&
              everyEntryDescribed(kLevelUnits) && everyEntryDescribed(kVolumeUnits));

} // namespace dd::variables
