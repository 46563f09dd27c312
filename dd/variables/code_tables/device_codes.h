// Write protection, burst mode, physical layer, device flags, operating modes and analog
// output numbers of the HART common tables.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/code_tables/table_checks.h"
#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Kept as written, one entry per row: aligning these rows as array columns would spread the
// long texts across the page.
// clang-format off
inline constexpr std::array<EnumEntry, 6> kWriteProtectCode{{
    {0, u"No|fr|Non|de|Nein|kt|iie",
     u"Not Write Protected|fr|Pas de protection en écriture|de|Nicht schreibgeschützt|kt|"
     u"kakikomi hogo nasi"},
    {1, u"Yes|fr|Oui|de|Ja|kt|hai",
     u"Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomi hogo ari"},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// The default 253 is the last entry, the one whose text is kSpecialText; codes 0 and 1 carry both
// a short text and a help text in the same language-section layout.
inline constexpr std::int32_t kWriteProtectCodeDefault = 253;

// Six entries: 0 and 1, then the shared codes 250 to 253; all have short texts only and no help.
inline constexpr std::array<EnumEntry, 6> kBurstModeControlCode{{
    {0, u"Off|fr|Arrêt|de|Aus|kt|.b.Off.e.", u""},
    {1, u"On|fr|Marche|de|Ein|kt|.b.On.e.", u""},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// 253 is the kSpecialText code here, as in the other tables of this file that end with it.
inline constexpr std::int32_t kBurstModeControlCodeDefault = 253;

// The RS-485 entry has fr and kt sections but no de section, unlike the other two entries.
inline constexpr std::array<EnumEntry, 3> kPhysicalSignalingCodes{{
    {0, u"Bell 202 current|fr|Bell 202 courant|de|Bell 202 Strom|kt|.b.Bell 202.e. dennryuu", u""},
    {1, u"Bell 202 voltage|fr|Bell 202 tension|de|Bell 202 Spannung|kt|.b.Bell 202.e. dennatu",
     u""},
    {2, u"RS-485|fr|Liaison RS-485|kt|.b.RS-485.e.", u""},
}};
// 2 is the RS-485 entry, the last of three.
inline constexpr std::int32_t kPhysicalSignalingCodesDefault = 2;

// Codes 1, 2 and 4, each a single bit; only code 1 has a help text.
inline constexpr std::array<EnumEntry, 3> kFlagAssignment{{
    {1, u"Multisnsr dev|fr|Appareil multicapteur|de|Multisensorgerät|kt|marutisennsa-kiki",
     u"Multi Sensor Field Device|fr|Appareil de terrain multicapteur|de|Multisensor-Feldgerät|kt|"
     u"marutisennsa- fwi-rudodebaisu"},
    {2, u"Command #39, EEPROM cntrl, required|fr|Commande n° 39 (contrôle EEPROM) requise|de|"
        u"Kommando Nr. 39 (EEPROM-Steuerung) erforderlich|kt|"
        u"komanndo .b.#39.e. (.b.EEPROM.e. seigyo) hituyou",
     u""},
    {4, u"Protocol bridge dev|fr|Passerelle de protocole|de|Protokoll-Brückengerät|kt|"
        u"purotokoru buriltuzi kiki",
     u""},
}};
// 4 is the last of the three codes.
inline constexpr std::int32_t kFlagAssignmentDefault = 4;

// One entry, code 0, with fr and kt sections only; the default below names it.
inline constexpr std::array<EnumEntry, 1> kOperatingModeCode{{
    {0, u"Normal|fr|Mode normal|kt|tuuzyou", u""},
}};
inline constexpr std::int32_t kOperatingModeCodeDefault = 0;

// Codes 1 to 4, each with a short text and a matching help text; the default 4 is the last.
inline constexpr std::array<EnumEntry, 4> kAnalogOutputNumbersCode{{
    {1, u"AO1|fr|SA1|de|AA1|kt|anarogu syuturyoku .b.1.e.",
     u"Analog Output 1|fr|Sortie analogique 1|de|Analogausgang 1|kt|anarogu syuturyoku .b.1.e."},
    {2, u"AO2|fr|SA2|de|AA2|kt|anarogu syuturyoku .b.2.e.",
     u"Analog Output 2|fr|Sortie analogique 2|de|Analogausgang 2|kt|anarogu syuturyoku .b.2.e."},
    {3, u"AO3|fr|SA3|de|AA3|kt|anarogu syuturyoku .b.3.e.",
     u"Analog Output 3|fr|Sortie analogique 3|de|Analogausgang 3|kt|anarogu syuturyoku .b.3.e."},
    {4, u"AO4|fr|SA4|de|AA4|kt|anarogu syuturyoku .b.4.e.",
     u"Analog Output 4|fr|Sortie analogique 4|de|Analogausgang 4|kt|anarogu syuturyoku .b.4.e."},
}};
inline constexpr std::int32_t kAnalogOutputNumbersCodeDefault = 4;

// clang-format on

static_assert(isCodeTable(kWriteProtectCode, kWriteProtectCodeDefault));
// Each check calls isCodeTable on a table and its default during compilation, and a false result
// makes the static_assert fail the build.
static_assert(isCodeTable(kBurstModeControlCode, kBurstModeControlCodeDefault));
static_assert(isCodeTable(kPhysicalSignalingCodes, kPhysicalSignalingCodesDefault));
static_assert(isCodeTable(kFlagAssignment, kFlagAssignmentDefault));
static_assert(isCodeTable(kOperatingModeCode, kOperatingModeCodeDefault));
static_assert(isCodeTable(kAnalogOutputNumbersCode, kAnalogOutputNumbersCodeDefault));

} // namespace dd::variables
