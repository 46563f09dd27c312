// Transfer functions, wetted materials and alarm selections of the HART common tables.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/code_tables/table_checks.h"
#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Kept as written, one entry per row: aligning these rows as array columns would spread the
// long texts across the page.
// clang-format off
inline constexpr std::array<EnumEntry, 12> kTransferFunctionCode{{
    {0, u"Linear|fr|Linéaire|de|Lineare Kennlinie|kt|sennkei", u"Linear|fr|Linéaire|kt|sennkei"},
    {1, u"Sq root|fr|Racine carrée|de|Radiziert|kt|heihoukonn",
     u"Square root|fr|Racine carrée|de|Quadratwurzel|kt|heihoukonn"},
    {2, u"Sq root to 3rd powr|fr|Rac. carrée puiss. 3|de|Wurzel 3. Potenz|kt|"
        u"heihoukonn .b.3.e. zyou",
     u"Square Root to the Third Power|fr|Racine carrée à la puissance trois|de|"
     u"Quadratwurzel hoch drei|kt|heihoukonnno .b.3.e. zyou"},
    {3, u"Sq root to 5th powr|fr|Rac. carrée puiss. 5|de|Wurzel 5. Potenz|kt|"
        u"heihoukonn .b.5.e. zyou",
     u"Square Root to the Fifth Power|fr|Racine carrée à la puissance cinq|de|"
     u"Quadratwurzel hoch fünf|kt|heihoukonnno .b.5.e. zyou"},
    {4, u"Spcl curve|fr|Courbe spéc.|de|Sonderkennl.|kt|tokusyu kyokusenn",
     u"Special curve|fr|Courbe spéciale|de|Sonderkennlinie|kt|tokusyu kyokusenn"},
    {231, u"Sq root+ spcl curve|fr|Rac. carrée+courbe spéc.|de|Wurzel+Sonderkennl.|kt|"
          u"heihoukonn + tokusyu kyokusenn",
     u"Square Root Plus Special Curve|fr|Racine carrée plus courbe spéciale|de|"
     u"Quadratwurzel plus Sonderkennlinie|kt|heihoukonn purasu tokusyu kyokusenn"},
    {232, u"Sq R to 3rd P+SCurv|fr|Rac. puiss. 3+courbe spéc.|de|Wurzel 3. Pot.+Sonderkennl.|kt|"
          u"heihoukonn .b.3.e. zyou + tokusyu kyokusenn",
     u"Square Root to the Third Power Plus Special Curve|fr|"
     u"Racine carrée à la puissance trois plus courbe spéciale|de|"
     u"Quadratwurzel hoch drei plus Sonderkennlinie|kt|"
     u"heihoukonnno .b.3.e. zyou purasu tokusyu kyokusenn"},
    {233, u"Sq R to 5th P+SC|fr|Rac. puiss. 5+courbe spéc.|de|Wurzel 5. Pot.+Sonderkennl.|kt|"
          u"heihoukonn .b.5.e. zyou + tokusyu kyokusenn",
     u"Square Root to the Fifth Power Plus Special Curve|fr|"
     u"Racine carrée à la puissance cinq plus courbe spéciale|de|"
     u"Quadratwurzel hoch fünf plus Sonderkennlinie|kt|"
     u"heihoukonnno .b.5.e. zyou purasu tokusyu kyokusenn"},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// Twelve entries: 0 to 4, 231 to 233, then the shared 250 to 253, with 253 as the default. By
// their texts, 231 to 233 are the forms of 1 to 3 with a special curve added. Every named entry
// has a help text as well as a short text, both in the sectioned layout, and the two need not
// carry the same languages: the short text of code 0 has a de section that its help text lacks.
inline constexpr std::int32_t kTransferFunctionCodeDefault = 253;

// Thirty-three entries: 0 to 26 in an unbroken run, then 30, 239 and the shared 250 to 253, with
// 253 as the default. The short text is often a terser base form than the help text, as code 25
// shows with Al against Aluminum, and several entries, such as codes 3, 4 and 8, give only de and
// kt sections in the short text. The count 33 in the type has to be raised before an entry can be
// added.
inline constexpr std::array<EnumEntry, 33> kMaterialCode{{
    {0, u"Carbon Steel|fr|Acier carbone|de|Kohlenstoffstahl|kt|tannsokou",
     u"Carbon Steel|de|Kohlenstoffstahl|kt|tannsokou"},
    {1, u"304 SST|fr|Inox 304|de|Edelstahl 304|kt|.b.304.e. sutennresu",
     u"304 Stainless Steel|de|Edelstahl 304|kt|.b.304.e. sutennresukou"},
    {2, u"316 SST|fr|Inox 316|de|Edelstahl 316|kt|.b.316.e. sutennresu",
     u"316 Stainless Steel|de|Edelstahl 316|kt|.b.316.e. sutennresukou"},
    {3, u"Hast-C|de|Hastelloy C|kt|hasuteroi .b.C.e.", u"Hastelloy C|kt|hasuteroi .b.C.e."},
    {4, u"Monel|de|Monel-Legierung|kt|moneru", u"Monel|kt|moneru"},
    {5, u"Tantalum|fr|Tantale|de|Tantal|kt|tanntaru", u"Tantalum|fr|Tantale|de|Tantal|kt|tanntaru"},
    {6, u"Titanium|fr|Titane|de|Titan|kt|titann", u"Titanium|fr|Titane|de|Titan|kt|titann"},
    {7, u"Pt-Ir|de|Platin-Iridium|kt|puratina iriziumu",
     u"Platinum-Iridium|fr|Platine-iridium|de|Platin-Iridium|kt|puratina iriziumu"},
    {8, u"Alloy 20|de|Legierung 20|kt|aroi .b.20.e.", u"Alloy 20|kt|aroi .b.20.e."},
    {9, u"Co-Cr-Ni|de|Kobalt-Chrom-Nickel|kt|kobaruto kuromu niltukeru",
     u"Cobalt-Chromium-Nickel|fr|Cobalt-chrome-nickel|de|Kobalt-Chrom-Nickel|kt|"
     u"kobaruto kuromu niltukeru"},
    {10, u"PTFE|de|PTFE (Teflon)|kt|.b.PTFE.e.",
     u"PTFE(Teflon)|fr|PTFE (téflon)|kt|.b.PTFE.e.(tehuronn)"},
    {11, u"Viton|de|Viton (FKM)|kt|baitonn", u"Viton|kt|baitonn"},
    {12, u"Buna-N|de|Buna-N (NBR)|kt|bu-na .b.N.e.", u"Buna-N|kt|bu-na .b.N.e."},
    {13, u"Ethyl-Prop|fr|Éthylène-propylène|de|Ethylen-Propylen|kt|etirennpuropirenn",
     u"Ethyl-Prop|fr|Éthylène-propylène|kt|etirennpuropirenn"},
    {14, u"Urethane|fr|Uréthane|de|Urethan|kt|uretann",
     u"Urethane|fr|Uréthane|de|Urethan|kt|uretann"},
    {15, u"Gold/Monel|fr|Or/Monel|de|Gold/Monel-Legierung|kt|kinn/moneru", u"Gold|fr|Or|kt|kinn"},
    {16, u"Tefzel|de|Tefzel (ETFE)|kt|tehuzeru", u"Tefzel|kt|tehuzeru"},
    {17, u"Ryton|de|Ryton (PPS)|kt|raitonn", u"Ryton|kt|raitonn"},
    {18, u"Ceramic|fr|Céramique|de|Keramik|kt|seramiltuku",
     u"Ceramic|fr|Céramique|de|Keramik|kt|seramiltuku"},
    {19, u"316L|fr|Inox 316L|de|Edelstahl 316L|kt|.b.316L.e. sutennresu",
     u"316L Stainless Steel|fr|Acier inoxydable 316L|de|Edelstahl 316L|kt|"
     u".b.316L.e. sutennresukou"},
    {20, u"PVC|de|Polyvinylchlorid|kt|.b.PVC.e.", u"PVC|kt|enkabiniru"},
    {21, u"Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrilkautschuk|kt|nitoriru gomu",
     u"Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrilkautschuk|kt|nitoriru gomu"},
    {22, u"Kalrez|de|Kalrez (FFKM)|kt|karureltutu", u"Kalrez|kt|karureltutu"},
    {23, u"Inconel|de|Inconel-Legierung|kt|innkoneru", u"Inconel|kt|innkoneru"},
    {24, u"Kynar|de|Kynar (PVDF)|kt|kaina-", u"Kynar|kt|kaina-"},
    {25, u"Al|de|Aluminium|kt|aruminiumu", u"Aluminum|fr|Aluminium|de|Aluminium|kt|aruminiumu"},
    {26, u"Nickel|de|Reinnickel|kt|niltukeru", u"Nickel|kt|niltukeru"},
    {30, u"Hast-C276|de|Hastelloy C276|kt|hasuteroi .b.C276.e.",
     u"Hastelloy C 276|kt|hasuteroi .b.C 276.e."},
    {239, u"Monel-400|de|Monel 400|kt|moneru .b.400.e.", u"Monel 400|kt|moneru .b.400.e."},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// 253, the kSpecialText entry.
inline constexpr std::int32_t kMaterialCodeDefault = 253;

// Seven entries: 0, 1, 239 and the shared 250 to 253, with 253 as the default. Codes 0 and 1 give
// fr and de sections in the short text but add a kt section only in the help text, while code 239
// has all three sections in both.
inline constexpr std::array<EnumEntry, 7> kAlarmSelectionCode{{
    {0, u"Hi|fr|Haut|de|Hoch", u"High|fr|Haut|de|Hoch|kt|hai"},
    {1, u"Lo|fr|Bas|de|Tief", u"Low|fr|Bas|de|Tief|kt|ro-"},
    {239, u"Hold last out valu|fr|Maintien dern. val.|de|Letzten Wert halten|kt|"
          u"saisyuu syuturyokuti hozi",
     u"Hold Last Output Value|fr|Maintien de la dernière valeur de sortie|de|"
     u"Letzten Ausgangswert halten|kt|saisyuu syuturyokutiwo hozi"},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// 253, as in the other two tables of this file.
inline constexpr std::int32_t kAlarmSelectionCodeDefault = 253;

// clang-format on

static_assert(isCodeTable(kTransferFunctionCode, kTransferFunctionCodeDefault));
// The three checks run isCodeTable at compile time; because each array's length is fixed in its
// type, adding an entry past that length also fails to compile, apart from these checks.
static_assert(isCodeTable(kMaterialCode, kMaterialCodeDefault));
// As with the two checks above, a false result here stops the build.
static_assert(isCodeTable(kAlarmSelectionCode, kAlarmSelectionCodeDefault));

} // namespace dd::variables
