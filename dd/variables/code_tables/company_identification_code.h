// Manufacturer identification codes of the HART common tables. A manufacturer's name is shown
// as it stands in every language, so it carries no language sections.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/code_tables/table_checks.h"
#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Kept as written, one entry per row: aligning these rows as array columns would spread the
// long texts across the page.
// clang-format off
inline constexpr std::array<EnumEntry, 79> kCompanyIdentificationCode{{
    {1, u"Acromag", u""},
    {2, u"Allen Bradley", u""},
    {3, u"Ametek", u""},
    {4, u"Analog Devices", u""},
    {5, u"Elsag Bailey", u""},
    {6, u"Beckman", u""},
    {7, u"Bell Microsensor", u""},
    {8, u"Bourns", u""},
    {9, u"Bristol Babcock", u""},
    {10, u"Brooks Instrument", u""},
    {11, u"Chessell", u""},
    {12, u"Combustion Engineering", u""},
    {13, u"Daniel Industries", u""},
    {14, u"Delta", u""},
    {15, u"Dieterich Standard", u""},
    {16, u"Dohrmann", u""},
    {17, u"Varnholt", u""},
    {18, u"Fischer & Porter", u""},
    {19, u"Fisher Controls", u""},
    {20, u"Foxboro", u""},
    {21, u"Fuji", u""},
    {22, u"Hartmann & Braun", u""},
    {23, u"Honeywell", u""},
    {24, u"ITT Barton", u""},
    {25, u"Kay Ray/Sensall", u""},
    {26, u"Kent", u""},
    {27, u"Leeds & Northrup", u""},
    {28, u"Leslie", u""},
    {29, u"M-System Co.", u""},
    {30, u"Measurex", u""},
    {31, u"Micro Motion", u""},
    {32, u"Moore Industries", u""},
    {33, u"Moore Products", u""},
    {34, u"Ohkura Electric", u""},
    {35, u"Paine", u""},
    {36, u"Rochester Instrument Systems", u""},
    {37, u"Ronan", u""},
    {38, u"Rosemount", u""},
    {39, u"Peek Measurement", u""},
    {40, u"Schlumberger", u""},
    {41, u"Sensall", u""},
    {42, u"Siemens", u""},
    {43, u"Weed", u""},
    {44, u"Toshiba", u""},
    {45, u"Transmation", u""},
    {46, u"Rosemount Analytic", u""},
    {47, u"Neles-Jamesbury", u""},
    {48, u"Valtek", u""},
    {49, u"Varec", u""},
    {50, u"Viatran", u""},
    {51, u"Delta/Weed", u""},
    {52, u"Westinghouse", u""},
    {53, u"Xomox", u""},
    {54, u"Yamatake", u""},
    {55, u"Yokogawa", u""},
    {56, u"Nuovo Pignone", u""},
    {57, u"Promac", u""},
    {58, u"Exac Corporation", u""},
    {59, u"Mobrey Measurement", u""},
    {60, u"Arcom Control System", u""},
    {61, u"Princo", u""},
    {62, u"Smar", u""},
    {63, u"Foxboro Eckardt", u""},
    {64, u"Measurement Technology", u""},
    {65, u"Applied System Technologies", u""},
    {66, u"Samson", u""},
    {67, u"Sparling Instruments", u""},
    {68, u"Fireye", u""},
    {69, u"Krohne", u""},
    {70, u"Betz", u""},
    {71, u"Druck", u""},
    {72, u"SOR", u""},
    {73, u"Elcon Instruments", u""},
    {74, u"EMCO", u""},
    {100, u"Thermo Measurement", u""},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// The default 253 names the last entry. The 79 entries run through codes 1 to 74 in order, then
// 100, then 250 to 253, whose texts come from the shared constants kNotUsedText, kNoneText,
// kUnknownText and kSpecialText, so those four read the same in every table that uses them. Adding
// an entry beyond the 79 in the type fails to compile until the count is raised. The static_assert
// below runs isCodeTable on this table and its default while compiling, so a table or default it
// rejects stops the build.
inline constexpr std::int32_t kCompanyIdentificationCodeDefault = 253;

// clang-format on

static_assert(isCodeTable(kCompanyIdentificationCode, kCompanyIdentificationCodeDefault));

} // namespace dd::variables
