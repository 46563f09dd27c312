// Other manufacturers' model codes, as the HART common tables list them.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/code_tables/table_checks.h"
#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Kept as written, one entry per row: aligning these rows as array columns would spread the
// long texts across the page.
// clang-format off
inline constexpr std::array<EnumEntry, 16> kRosemountModelCode{{
    {1, u"3051|fr|Modèle 3051|de|Modell 3051|kt|.b.3051.e.", u""},
    {2, u"3044 Temp|fr|3044 Température|de|3044 Temperatur|kt|.b.3044.e. onndo", u""},
    {3, u"1151|fr|Modèle 1151|de|Modell 1151|kt|.b.1151.e.", u""},
    {4, u"Magmeter|fr|Débitmètre électromagn.|de|Magn.-induktiver Durchflussmesser|kt|"
        u"zikiryuuryoukei",
     u""},
    {5, u"2001|kt|2001", u""},
    {6, u"3051C|fr|Modèle 3051C|de|Modell 3051C|kt|.b.3051C.e.", u""},
    {11, u"3001L HTG|fr|3001L jaugeage hydrostatique|de|3001L hydrostatische Tankmessung|kt|"
         u".b.3001L.e. seisuiatu tannku keisoku",
     u""},
    {12, u"Mag HS|fr|Débitmètre électromagn. HS|de|MID HS|kt|zikiryuuryoukei .b.HS.e.", u""},
    {13, u"3044C Temp|fr|3044C Température|de|3044C Temperatur|kt|.b.3044C.e. onndo", u""},
    {14, u"3001C HTG|fr|3001C jaugeage hydrostatique|de|3001C hydrostatische Tankmessung|kt|"
         u".b.3001C.e. seisuiatu tannku keisoku",
     u""},
    {15, u"3051C LP|fr|Modèle 3051C LP|de|Modell 3051C LP|kt|.b.3051C LP.e.", u""},
    {16, u"Vortex|fr|Débitmètre vortex|de|Wirbeldurchflussmesser|kt|uzu ryuuryoukei", u""},
    {17, u"3201 SAM|fr|Module 3201 SAM|de|Modul 3201 SAM|kt|.b.3201 SAM.e. mozyu-ru", u""},
    {18, u"1152|fr|Modèle 1152|de|Modell 1152|kt|.b.1152.e.", u""},
    {19, u"3202 SAM|fr|Module 3202 SAM|de|Modul 3202 SAM|kt|.b.3202 SAM.e. mozyu-ru", u""},
    {20, u"3001S HTG|fr|3001S jaugeage hydrostatique|de|3001S hydrostatische Tankmessung|kt|"
         u".b.3001S.e. seisuiatu tannku keisoku",
     u""},
}};
// Sixteen entries, codes 1 to 6 and 11 to 20 with 7 to 10 absent; the default 20 is the last. Code
// 5 has only a kt section beside its base text. Unlike the transfer function and material tables,
// no table in this file has the shared codes 250 to 253.
inline constexpr std::int32_t kRosemountModelCodeDefault = 20;

// Codes 6, 7, 10 and 11, ascending as in each table of this file; the default 11 is the last.
inline constexpr std::array<EnumEntry, 4> kRosemountAnalyticalModelCode{{
    {6, u"2081 pH|fr|2081 pH-mètre|de|2081 pH-Meter|kt|.b.2081 pH.e. me-ta-", u""},
    {7, u"2081 Cond|fr|2081 Conductivité|de|2081 Leitfähigkeit|kt|.b.2081.e. dennkidenndoritu",
     u""},
    {10, u"2054 pH|fr|2054 pH-mètre|de|2054 pH-Meter|kt|.b.2054 pH.e. me-ta-", u""},
    {11, u"2054 Cond|fr|2054 Conductivité|de|2054 Leitfähigkeit|kt|.b.2054.e. dennkidenndoritu",
     u""},
}};
// 11, the last of the four codes.
inline constexpr std::int32_t kRosemountAnalyticalModelCodeDefault = 11;

// Codes 8, 9 and 15; code 8 has only a kt section, and the text of code 15 continues onto a second
// source line by literal concatenation.
inline constexpr std::array<EnumEntry, 3> kKayrayModelCode{{
    {8, u"4050|kt|.b.4050.e.", u""},
    {9, u"3680 Dens|fr|3680 Densité|de|3680 Dichte|kt|.b.3680.e. mitudo", u""},
    {15, u"3280 Steam qual|fr|3280 Titre vapeur|de|3280 Dampfqualität|kt|"
         u".b.3280.e. zyouki kannsodo",
     u""},
}};
// 15, the last entry.
inline constexpr std::int32_t kKayrayModelCodeDefault = 15;

// Two entries, 7 and 21; the default 21 is the second.
inline constexpr std::array<EnumEntry, 2> kMicroMotionModelCode{{
    {7, u"9712 Mass flo|fr|9712 Débit massique|de|9712 Massedurchfluss|kt|"
        u".b.9712.e. situryou ryuuryou",
     u""},
    {21, u"9739 Mass flo|fr|9739 Débit massique|de|9739 Massedurchfluss|kt|"
         u".b.9739.e. situryou ryuuryou",
     u""},
}};
// 21 names the 9739 entry.
inline constexpr std::int32_t kMicroMotionModelCodeDefault = 21;

// clang-format on

static_assert(isCodeTable(kRosemountModelCode, kRosemountModelCodeDefault));
// These checks run isCodeTable on each table with its default at compile time, so a table or
// default that isCodeTable rejects stops the build.
static_assert(isCodeTable(kRosemountAnalyticalModelCode, kRosemountAnalyticalModelCodeDefault));
static_assert(isCodeTable(kKayrayModelCode, kKayrayModelCodeDefault));
static_assert(isCodeTable(kMicroMotionModelCode, kMicroMotionModelCodeDefault));

} // namespace dd::variables
