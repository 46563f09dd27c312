// The fixed enumerations of the device's variables, one array per variable (or per group of
// variables that share it), entries in the order the host receives them.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/enum_entry.h"

namespace dd::variables {

// ---- HART identity and addressing ----

inline constexpr std::array<EnumEntry, 1> kResponseCodeEntries{
    {
     {0, u"Success|fr|Succès|de|Erfolgreich|kt|seikou", u""},
     }
};

// A single entry, so this is the only manufacturer value the enumeration can describe. Its text
// has sections divided by '|', and each section after the first follows a language marker.
inline constexpr std::array<EnumEntry, 1> kManufacturerIdEntries{
    {
     {17, u"Varnholt|kt|.b.Varnholt.e.", u""},
     }
};

// One section only, with no language markers, so the text is the same in every section the host
// would look up.
inline constexpr std::array<EnumEntry, 1> kDeviceTypeEntries{
    {
     {7, u"TESSARO S", u""},
     }
};

// Described by the code table physical_signaling_codes.
inline constexpr std::array<EnumEntry, 3> kPhysicalSignalingCodeEntries{
    {
     {0, u"", u""},
     {1, u"", u""},
     {2, u"", u""},
     }
};

// Described by the code table write_protect_code.
inline constexpr std::array<EnumEntry, 6> kWriteProtectEntries{
    {
     {0, u"", u""},
     {1, u"", u""},
     {250, u"", u""},
     {251, u"", u""},
     {252, u"", u""},
     {253, u"", u""},
     }
};

// Described by the code table company_identification_code: 1 to 74, 100, 250 to 253.
inline constexpr std::array<EnumEntry, 79> kPrivateLabelDistributorEntries = [] {
    // The entries are built at compile time and every description stays empty, so the texts come
    // from the code table the row names. The count must equal the array size: the first loop fills
    // indices 0 to 73, 100 goes to index 74, and 250 to 253 go to indices 75 to 78, which leaves i
    // at 79.
    std::array<EnumEntry, 79> entries{};
    std::size_t i = 0;
    for (std::int32_t v = 1; v <= 74; ++v) {
        // In a constant evaluation, at() past index 78 throws. The initializer then stops being a
        // constant expression and the build fails, so entries cannot be added silently without
        // growing the array.
        entries.at(i++).value = v;
    }
    entries.at(i++).value = 100;
    for (std::int32_t v = 250; v <= 253; ++v) {
        entries.at(i++).value = v;
    }
    return entries;
}();

// The row's default of 3 selects the last entry, "Process vars/crnt".
inline constexpr std::array<EnumEntry, 3> kBurstCommandNumberEntries{
    {
     {1, u"PV|fr|VP|de|Primärvar.|kt|.b.PV.e.", u""},
     {2, u"% range/current|fr|% échelle/courant|de|% Bereich/Strom|kt|.b.%.e. hanni/dennryuu",
         u""},
     {3,
         u"Process vars/crnt|fr|Var. procédé/cour.|de|Prozessvar./Strom|kt|purosesu "
         u"hennsuu/dennryuu",
         u""},
     }
};

// 1 comes before 0: the host receives entries in the order they are listed, not in value order.
inline constexpr std::array<EnumEntry, 2> kBurstModeSelectEntries{
    {
     {1, u"On|fr|Marche|de|Ein|kt|.b.On.e.", u""},
     {0, u"Off|fr|Arrêt|de|Aus|kt|.b.Off.e.", u""},
     }
};

// Entry 0 is described by entry 0 of the code table transfer_function_code.
inline constexpr std::array<EnumEntry, 6> kOutputTransferFunctionEntries{
    {
     {0, u"", u""},
     {1, u"Square root|049radiziend", u""},
     {243, u"Pressure %|049Druck %", u""},
     {241, u"Level linear|049Fuellst. linear", u""},
     {240, u"Level hor. cyl.|049Fuellst. zyl. l.", u""},
     {242, u"Level manual|049Fuellst. Kennl.", u""},
     }
};

// The row's default of 254 selects the last entry, "Expansion". Values 1 to 252 have no entry.
inline constexpr std::array<EnumEntry, 3> kUniqueDeviceTypeCodeEntries{
    {
     {0, u"ASCII Term|fr|Terminal ASCII|kt|.b.ASCII.e. ta-minaru", u""},
     {253, u"Spcl|fr|Spécial|de|Spezial|kt|tokusyu", u""},
     {254, u"Expansion|fr|Extension|de|Erweiterung|kt|kakutyou", u""},
     }
};

// ---- measurement and configuration ----

inline constexpr std::array<EnumEntry, 3> kTemperatureUnits{
    {
     {32, u"degC", u""},
     {33, u"degF", u""},
     {35, u"K", u""},
     }
};

// One-entry lists, so each variable that uses one can hold only this value. In the table, that
// value is also each variable's default: 250, 57 and 39.
inline constexpr std::array<EnumEntry, 1> kNulUnitEntries{{{250, u"", u""}}};
inline constexpr std::array<EnumEntry, 1> kPercentUnitEntries{{{57, u"%", u""}}};
inline constexpr std::array<EnumEntry, 1> kCurrentUnitEntries{{{39, u"mA", u""}}};

// switch_sim, current_low_limit. "ON " keeps its trailing blank.
inline constexpr std::array<EnumEntry, 2> kOffOnEntries{
    {
     {0, u"OFF|049AUS", u""},
     {1, u"ON |049EIN", u""},
     }
};

// process_connection_p, process_connection_m.
inline constexpr std::array<EnumEntry, 13> kProcessConnectionEntries{
    {
     {0, u"Carbon steel", u""},
     {1, u"304 Stainl Stl", u""},
     {2, u"316 Stainl Stl", u""},
     {3, u"Hastelloy C", u""},
     {4, u"Monel", u""},
     {5, u"Tantalum", u""},
     {6, u"Titanium", u""},
     {10, u"PTFE", u""},
     {19, u"316L Stainl Stl", u""},
     {20, u"PVC", u""},
     {23, u"Inconel", u""},
     {240, u"ECTFE", u""},
     {253, u"Special", u""},
     }
};

// The codes are not contiguous and are listed in this order. The gasket row's default of 253 is
// "Special".
inline constexpr std::array<EnumEntry, 10> kGasketEntries{
    {
     {11, u"FPM Viton", u""},
     {12, u"NBR", u""},
     {13, u"EPDM", u""},
     {14, u"Urethane", u""},
     {21, u"IIR", u""},
     {22, u"Kalrez", u""},
     {241, u"FPM Viton Oxyg.", u""},
     {242, u"CR", u""},
     {243, u"MVQ", u""},
     {253, u"Special", u""},
     }
};

// Close to the process connection list, but without 0 and with 18 "Ceramic" added. The row's
// default of 253 is "Special".
inline constexpr std::array<EnumEntry, 11> kProcessDiaphragmaEntries{
    {
     {1, u"304 Stainl Stl", u""},
     {2, u"316 Stainl Stl", u""},
     {3, u"Hastelloy C", u""},
     {4, u"Monel", u""},
     {5, u"Tantalum", u""},
     {6, u"Titanium", u""},
     {10, u"PTFE", u""},
     {18, u"Ceramic", u""},
     {19, u"316L Stainl Stl", u""},
     {23, u"Inconel", u""},
     {253, u"Special", u""},
     }
};

// Every code here is 245 or above. The row's default of 253 is "Special".
inline constexpr std::array<EnumEntry, 6> kFillLiquitEntries{
    {
     {245, u"Silicon oil", u""},
     {246, u"Vegetable oil", u""},
     {247, u"Glycerin", u""},
     {248, u"Inert oil", u""},
     {249, u"High temp. oil", u""},
     {253, u"Special", u""},
     }
};

// "POINT" and "PUNKT" with the line number right-aligned in three characters.
inline constexpr std::array<EnumEntry, 21> kXyTableIndexEntries{
    {
     {1, u"POINT  1|049PUNKT  1", u""}, {2, u"POINT  2|049PUNKT  2", u""},
     {3, u"POINT  3|049PUNKT  3", u""}, {4, u"POINT  4|049PUNKT  4", u""},
     {5, u"POINT  5|049PUNKT  5", u""}, {6, u"POINT  6|049PUNKT  6", u""},
     {7, u"POINT  7|049PUNKT  7", u""}, {8, u"POINT  8|049PUNKT  8", u""},
     {9, u"POINT  9|049PUNKT  9", u""}, {10, u"POINT 10|049PUNKT 10", u""},
     {11, u"POINT 11|049PUNKT 11", u""}, {12, u"POINT 12|049PUNKT 12", u""},
     {13, u"POINT 13|049PUNKT 13", u""}, {14, u"POINT 14|049PUNKT 14", u""},
     {15, u"POINT 15|049PUNKT 15", u""}, {16, u"POINT 16|049PUNKT 16", u""},
     {17, u"POINT 17|049PUNKT 17", u""}, {18, u"POINT 18|049PUNKT 18", u""},
     {19, u"POINT 19|049PUNKT 19", u""}, {20, u"POINT 20|049PUNKT 20", u""},
     {21, u"POINT 21|049PUNKT 21", u""},
     }
};

// The row's default of 1 shows the totalizer rather than the flow.
inline constexpr std::array<EnumEntry, 2> kTotDisplaySelectEntries{
    {
     {0, u"Flow|049Durchfluss", u""},
     {1, u"Totalizer|049Summenzaehler", u""},
     }
};

// 0 switches the totalizer off, and 1 to 3 choose how negative flow is counted. The row's default
// of 3 is "neg.flow:Incr.".
inline constexpr std::array<EnumEntry, 4> kTotalizerModeEntries{
    {
     {0, u"Totalizer: Off|049Zaehler: Aus", u""},
     {1, u"neg.flow:Stop|049neg.flow:Halt", u""},
     {2, u"neg.flow:Decr.|049neg.flow:Abw.", u""},
     {3, u"neg.flow:Incr.|049neg.flow:Aufw.", u""},
     }
};

// ---- host-internal settings ----

inline constexpr std::array<EnumEntry, 1> kPatchRevEntries{{{0, u"P1", u""}}};

// Only English and German sections. The row's default of 2 selects the device-mismatch text, not
// "Continue".
inline constexpr std::array<EnumEntry, 3> kAbortProcessEntries{
    {
     {0, u"Continue", u""},
     {1,
         u"Download aborted, device is in write protect mode.|de|Download abgebrochen: "
         u"Schreibschutz aktiv",
         u""},
     {2,
         u"Download aborted, the connected device does not match to the current DTM "
         u"version.|de|Download abgebrochen: das angeschlossene Gerät passt nicht zur "
         u"aktuellen DTM Version",
         u""},
     }
};

// Each value is the refresh interval in seconds, as the texts show. 0 means no refresh, and the
// row's default is 60.
inline constexpr std::array<EnumEntry, 6> kDynAvailTimeEntries{
    {
     {0, u"No Refresh|de|keine Aktualisierung", u""},
     {5, u"after 5 sec|de|nach 5 Sek.", u""},
     {10, u"after 10 sec|de|nach 10 Sek.", u""},
     {20, u"after 20 sec|de|nach 20 Sek.", u""},
     {30, u"after 30 sec|de|nach 30 Sek.", u""},
     {60, u"after 60 sec|de|nach 60 Sek.", u""},
     }
};

// Values are seconds, so 120 reads as 2 min and 3600 as 60 min. Since 3600 is above 255, the row
// declares size 2, while the dynamic list, whose largest value is 60, gets by with size 1.
inline constexpr std::array<EnumEntry, 7> kStaticAvailTimeEntries{
    {
     {0, u"No Refresh|de|keine Aktualisierung", u""},
     {120, u"after 2 min|de|nach 2 Min.", u""},
     {300, u"after 5 min|de|nach 5 Min.", u""},
     {600, u"after 10 min|de|nach 10 Min.", u""},
     {1200, u"after 20 min|de|nach 20 Min.", u""},
     {1800, u"after 30 min|de|nach 30 Min.", u""},
     {3600, u"after 60 min|de|nach 60 Min.", u""},
     }
};

// The German text of entry 0 ends in one blank.
inline constexpr std::array<EnumEntry, 2> kRefreshOnConnectEntries{
    {
     {1, u"Refresh Data Set|de|Datensatz Aktualisieren", u""},
     {0, u"No Refresh|de|keine Aktualisierung ", u""},
     }
};

// 252 "unknown" is listed first and is the row's default, ahead of the versions 0 and 1.
inline constexpr std::array<EnumEntry, 3> kInterfaceVersionEntries{
    {
     {252, u"unknown", u""},
     {0, u"PACTware IDL", u""},
     {1, u"FDT 1.2", u""},
     }
};

} // namespace dd::variables
