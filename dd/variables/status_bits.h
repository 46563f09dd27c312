// The bit enumerations: the communication and field-device status bytes of every HART reply,
// the device flags, and the device's three specific status bytes. The specific status texts
// are laid out for a 21-character display: every line but the last is padded to 21
// characters, and the blanks are part of the text.
#pragma once

#include <array>

#include "dd/variables/variable_row.h"

namespace dd::variables {

// Each row is {kind, manual, bad}. Here the dynamic-variables output (kind 0) is marked bad but
// not manual. Device status bits 0x01 and 0x02 point at it. Because these arrays are inline
// constexpr with static storage, the spans in BitEntry stay valid.
inline constexpr std::array<OutputClassRow, 1> kDynamicVariablesBad{
    {
     {kDynamicVariablesOutput, false, true},
     }
};
// Analog output (kind 2) marked bad; used by device status bit 0x04.
inline constexpr std::array<OutputClassRow, 1> kAnalogOutputBad{{{kAnalogOutput, false, true}}};
// Analog output marked manual but not bad; used by device status bit 0x08, the fixed-mode bit.
inline constexpr std::array<OutputClassRow, 1> kAnalogOutputManual{
    {
     {kAnalogOutput, true, false},
     }
};

// Only bits 0x02 to 0x40 are listed, so 0x01 and 0x80 get no text. All five listed bits are
// hardware and correctable and set no output class.
inline constexpr std::array<BitEntry, 5> kCommStatusBits{
    {
     {0x02,
         u"Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-",
         kHardware | kCorrectable,
         {}},
     {0x08,
         u"Longitudinal parity error|fr|Erreur de parité longitudinale|de|Longitudinaler "
         u"Paritätsfehler",
         kHardware | kCorrectable,
         {}},
     {0x10,
         u"Framing error|fr|Erreur de trame|de|Rahmenfehler|kt|fure-mu era-",
         kHardware | kCorrectable,
         {}},
     {0x20,
         u"Overrun error|fr|Erreur de débordement|de|Überlauffehler|kt|o-ba-rann era-",
         kHardware | kCorrectable,
         {}},
     {0x40,
         u"Vertical parity error|fr|Erreur de parité verticale|de|Vertikaler Paritätsfehler",
         kHardware | kCorrectable,
         {}},
     }
};

// All eight bits are listed. Only the first four set output classes. 0x10 and 0x80 carry kMore,
// and 0x40 adds kIgnoreInTemporaryMaster to kMisc.
inline constexpr std::array<BitEntry, 8> kDeviceStatusBits{
    {
     {0x01,
         u"Process applied to the primary variable is outside the operating limits of the field "
         u"device|fr|Le procédé appliqué à la variable primaire est hors des limites de "
         u"fonctionnement de l'instrument|de|Der Prozesswert der Primärvariablen liegt außerhalb "
         u"der Betriebsgrenzen des Feldgeräts|kt|.b.PV.e. ni kakaru purosesuga fwi-rudodebaisuno "
         u"dousa genkaigai desu",
         0, kDynamicVariablesBad},
     {0x02,
         u"Process applied to the non-primary variable is outside the operating limits of the "
         u"field device|fr|Le procédé appliqué à une variable non primaire est hors des limites "
         u"de fonctionnement de l'instrument|de|Der Prozesswert einer Nicht-Primärvariablen liegt "
         u"außerhalb der Betriebsgrenzen des Feldgeräts|kt|.b.PV.e. igaino hennsuuni kakaru "
         u"purosesuga fwi-rudodebaisuno dousa genkaigai desu",
         0, kDynamicVariablesBad},
     {0x04,
         u"Analog output 1 and its digital representation are outside the operating range "
         u"limits, and not responding to input|fr|La sortie analogique 1 et sa représentation "
         u"numérique sont hors des limites de la plage de fonctionnement et ne réagissent pas à "
         u"l'entrée|de|Analogausgang 1 und sein digitaler Wert liegen außerhalb der "
         u"Bereichsgrenzen und folgen dem Eingang nicht|kt|anarogu syutuuryoku .b.1.e. to sono "
         u"dezitaru tiga hanni gaide, nyuuryokuni outousimasenn",
         0, kAnalogOutputBad},
     {0x08,
         u"Analog output 1 and its digital representation are in fixed mode, and not responsive "
         u"to input changes|fr|La sortie analogique 1 et sa représentation numérique sont en mode "
         u"fixe et ne suivent pas les variations de l'entrée|de|Analogausgang 1 und sein "
         u"digitaler Wert sind im Festwertbetrieb und folgen Änderungen des Eingangs "
         u"nicht|kt|anarogu syutuuryoku .b.1.e. to sono dezitaru tiga kotei mo-dodeari, "
         u"nyuuryoku hennkani outousimasenn",
         0, kAnalogOutputManual},
     {0x10,
         u"Field device has more status available|fr|L'instrument dispose d'informations d'état "
         u"supplémentaires|de|Das Feldgerät hat weitere Statusinformationen|kt|fwi-rudodebaisuni "
         u"tuikano sute-tasu ga arimasu",
         kMore,
         {}},
     {0x20,
         u"A reset or self test of the field device has occurred, or power has been removed and "
         u"reapplied|fr|L'instrument a été réinitialisé ou a effectué un autotest, ou son "
         u"alimentation a été coupée puis rétablie|de|Das Feldgerät wurde zurückgesetzt oder hat "
         u"einen Selbsttest ausgeführt, oder die Versorgung war unterbrochen|kt|fwi-rudodebaisuno "
         u"risettoka ziko sinndann, mataha denngenno sainyuuryoku ga okonawaremasita",
         kMisc,
         {}},
     {0x40,
         u"A modification has been made to the configuration of the field device|fr|La "
         u"configuration de l'instrument a été modifiée|de|Die Konfiguration des Feldgeräts "
         u"wurde geändert",
         kMisc | kIgnoreInTemporaryMaster,
         {}},
     {0x80,
         u"Field device has malfunctioned due to a hardware error or failure|fr|L'instrument "
         u"présente un défaut dû à une erreur ou une panne matérielle|de|Das Feldgerät ist wegen "
         u"eines Hardwarefehlers oder -ausfalls gestört|kt|ha-douea era- mataha kosyouni yori "
         u"fwi-rudodebaisuga ihenn desu",
         kMore,
         {}},
     }
};

// Described by the code table flag_assignment.
inline constexpr std::array<BitEntry, 3> kDeviceFlagsBits{
    {
     {0x01, u"", 0, {}},
     {0x02, u"", 0, {}},
     {0x04, u"", 0, {}},
     }
};

// Listed from 0x80 down. Each text is cut into 21-character display lines: "INITIALIZATION       "
// and "PLEASE WAIT          " are two full lines, and "WARNING NO. 103" is the last. Changing a
// word means padding its line back to 21 characters, or the following lines shift. 0x40 is the
// only bit here that is software and self-correcting.
inline constexpr std::array<BitEntry, 8> kStatusGroup1Bits{
    {
     {0x80,
         u"GAUGE DATA           FRAM                 NOT STORED           ERROR   NO. 110",
         kHardware,
         {}},
     {0x40,
         u"INITIALIZATION       PLEASE WAIT          WARNING NO. 103",
         kSoftware | kSelfCorrecting,
         {}},
     {0x20, u"CHECKSUM ERROR       REFER INSTR. MANUAL  ERROR   NO. 101", kHardware, {}},
     {0x10,
         u"CHECK SENSOR AND     SENSOR WIRING        REFER TO MANUAL      ERROR   NO. 111",
         kHardware,
         {}},
     {0x08,
         u"CHECK SENSOR AND     SENSOR WIRING        REFER TO MANUAL      ERROR   NO. 112",
         kHardware,
         {}},
     {0x04,
         u"CHECK SENSOR AND     SENSOR WIRING        REFER TO MANUAL      ERROR   NO. 113",
         kHardware,
         {}},
     {0x02,
         u"CHECK SENSOR AND     SENSOR WIRING        REFER TO MANUAL      ERROR   NO. 114",
         kHardware,
         {}},
     {0x01, u"SENSOR OVERPRESSURE  REFER TO MANUAL      ERROR   NO. 115", kHardware, {}},
     }
};

// 0x10 writes "ERROR NR." with the number at the end of its last line, and that line is still
// aligned to 21 characters. 0x40 and 0x20 are software, not hardware.
inline constexpr std::array<BitEntry, 8> kStatusGroup2Bits{
    {
     {0x80, u"SENSOR OVERPRESSURE  REFER TO MANUAL      ERROR   NO. 120", kHardware, {}},
     {0x40, u"UP-/DOWN LOAD ACTIVE REFER TO MANUAL      ERROR   NO. 106", kSoftware, {}},
     {0x20, u"DOWN-LOAD ERROR      REFER TO MANUAL      ERROR   NO. 116", kSoftware, {}},
     {0x10,
         u"MANUAL CURVE         NOT COMPLETE         NOT USABLE           ERROR NR.        605",
         kState | kSelfCorrecting,
         {}},
     {0x08,
         u"MANUAL CURVE         NO. OF LINEARIZATION POINTS < 2           WARNING NR.      604",
         kData | kCorrectable,
         {}},
     {0x04,
         u"LINEARIZATION        FAILURE              LINEARIZATION POINTS WARNING NR.      602",
         kData | kCorrectable,
         {}},
     {0x02,
         u"VALUES ARE OUTSIDE   SENSOR LIMITS        ERROR   NO. 118",
         kData | kCorrectable,
         {}},
     {0x01,
         u"ZERO (LRV) WAS NOT   ACCEPTED             WARNING NO. 670",
         kState | kCorrectable,
         {}},
     }
};

// Bits 0x80 through 0x04 are state warnings the user can correct. 0x02 and 0x01 are hardware. The
// padding rule holds here too.
inline constexpr std::array<BitEntry, 8> kStatusGroup3Bits{
    {
     {0x80,
         u"20MA VALUE (URV) WAS NOT ACCEPTED         WARNING NO. 671",
         kState | kCorrectable,
         {}},
     {0x40,
         u"ZERO VALUE (LRV)     REACHED SENSOR LIMITS(LRL / URL)          WARNING NO. 672",
         kState | kCorrectable,
         {}},
     {0x20,
         u"20MA VALUE (URV)     REACHED SENSOR LIMITS(LRL / URL)          WARNING NO. 673",
         kState | kCorrectable,
         {}},
     {0x10,
         u"VALUE WAS NOT        ACCEPTED             TURN DOWN TOO HIGH   WARNING NO. 674",
         kState | kCorrectable,
         {}},
     {0x08,
         u"PRESSURE IS OUTSIDE  SENSOR_LIMITS        P < LRL / P> URL     WARNING NO. 675",
         kState | kCorrectable,
         {}},
     {0x04,
         u"OPERATING MODE       SIMULATION                                WARNING NO. 613",
         kState | kCorrectable,
         {}},
     {0x02,
         u"SLOPE CALIBRATION    SENSOR               REFER TO MANUAL      WARNING NO. 104",
         kHardware,
         {}},
     {0x01, u"CURRENT OUT OF RANGE REFER TO MANUAL      WARNING NO. 620", kHardware, {}},
     }
};

// Whether every bit is written: a mask of one bit, each once. A std::array declared with more
// bits than it lists ends in bits of mask 0.
template <std::size_t N> consteval bool everyBitWritten(const std::array<BitEntry, N>& bits) {
    // Collects each mask already seen, so that a duplicate can be found in one pass.
    std::int32_t seen = 0;
    for (const BitEntry& bit : bits) {
        // A mask passes only if it lies in 1..0x80 and has one bit set. x & (x - 1) clears the
        // lowest bit, so 0x20 & 0x1F is 0 and passes, while 0x30 & 0x2F is 0x20 and fails. A
        // padding entry of mask 0 fails the first test, and a repeated bit fails the last one.
        if (bit.mask <= 0 || bit.mask > 0x80 || (bit.mask & (bit.mask - 1)) != 0 ||
            (seen & bit.mask) != 0) {
            return false;
        }
        seen |= bit.mask;
    }
    // Also true for an empty array, since the loop then never runs.
    return true;
}
// Checked at compile time for all six tables, so a repeated bit, an out-of-range mask or an
// unfilled slot in any of them fails the build.
static_assert(everyBitWritten(kCommStatusBits) && everyBitWritten(kDeviceStatusBits) &&
              everyBitWritten(kDeviceFlagsBits) && everyBitWritten(kStatusGroup1Bits) &&
              everyBitWritten(kStatusGroup2Bits) && everyBitWritten(kStatusGroup3Bits));
// Checks of the check itself. An array of size 2 that lists one bit ends in a mask-0 entry and is
// rejected, and two entries of 0x01 are rejected as a duplicate.
static_assert(!everyBitWritten(std::array<BitEntry, 2>{
                  {{0x01, u"", 0, {}}}
}) &&
              !everyBitWritten(std::array<BitEntry, 2>{{{0x01, u"", 0, {}}, {0x01, u"", 0, {}}}}));

} // namespace dd::variables
