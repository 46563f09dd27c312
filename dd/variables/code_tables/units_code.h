// Engineering units of the HART common tables: the short symbol as description, the unit's
// full name as help.
#pragma once

#include <array>
#include <cstdint>

#include "dd/variables/code_tables/table_checks.h"
#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Kept as written, one entry per row: aligning these rows as array columns would spread the
// long texts across the page.
// clang-format off
inline constexpr std::array<EnumEntry, 132> kUnitsCode{{
    // Pressure
    {1, u"inH2O|fr|inH20|kt|.b.inH2O.e.",
     u"Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|"
     u"Inch Wassersäule bei 20°C (68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {2, u"inHg|kt|.b.inHg.e.",
     u"Inches of Mercury at 0 Degrees Celsius|fr|Pouces de mercure à 0°C|de|"
     u"Inch Quecksilbersäule bei 0°C|kt|innti suiginntyuu .b.at 0 deg .e.serusiusu"},
    {3, u"ftH2O|kt|.b.ftH2O.e.",
     u"Feet of Water at 68 Degrees Fahrenheit|fr|Pieds d'eau à 20°C (68°F)|de|"
     u"Fuß Wassersäule bei 20°C (68°F)|kt|fwi-to suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {4, u"mmH2O|kt|.b.mmH2O.e.",
     u"Millimeters of Water at 68 Degrees Fahrenheit|fr|Millimètres d'eau à 20°C (68°F)|de|"
     u"Millimeter Wassersäule bei 20°C (68°F)|kt|"
     u"mirime-toru suityuu .b.at 68 deg .e.fwa-rennhaito"},
    {5, u"mmHg|kt|.b.mmHg.e.",
     u"Millimeters of Mercury at 0 Degrees Celsius|fr|Millimètres de mercure à 0°C|de|"
     u"Millimeter Quecksilbersäule bei 0°C|kt|mirime-toru suiginntyuu .b.at 0 deg .e.serusiusu"},
    {6, u"psi|kt|.b.psi.e.",
     u"Pounds per Square Inch|fr|Livres par pouce carré|de|Pfund pro Quadratzoll|kt|"
     u"heihou innti atari ponndo"},
    {7, u"bar|kt|.b.bar.e.", u"Bars|fr|Bar|de|Bar|kt|ba-ru"},
    {8, u"mbar|kt|.b.mbar.e.", u"Millibars|fr|Millibar|de|Millibar|kt|miriba-ru"},
    {9, u"g/Sqcm|kt|.b.g/Sqcm.e.",
     u"Grams per Square Centimeter|fr|Grammes par centimètre carré|de|"
     u"Gramm pro Quadratzentimeter|kt|heihou senntime-toru atari guramu"},
    {10, u"kg/Sqcm|kt|.b.kg/Sqcm.e.",
     u"Kilograms per Square Centimeter|fr|Kilogrammes par centimètre carré|de|"
     u"Kilogramm pro Quadratzentimeter|kt|heihou senntime-toru atari kiroguramu"},
    {11, u"Pa|kt|.b.Pa.e.", u"Pascals|fr|Pascal|de|Pascal|kt|pasukaru"},
    {12, u"kPa|kt|.b.kPa.e.", u"Kilopascals|fr|Kilopascal|de|Kilopascal|kt|kiropasukaru"},
    {13, u"torr|kt|.b.torr.e.",
     u"Torr|fr|Torr (millimètre de mercure)|de|Torr (Millimeter Quecksilbersäule)|kt|toru"},
    {14, u"ATM|kt|.b.ATM.e.", u"Atmospheres|fr|Atmosphères|de|Atmosphären|kt|kiatu"},
    // Volume flow
    {15, u"Cuft/min|kt|.b.Cuft/min.e.",
     u"Cubic Feet per Minute|fr|Pieds cubes par minute|de|Kubikfuß pro Minute|kt|"
     u"riltupou fwi-to maifunn"},
    {16, u"gal/min|kt|.b.gal/min.e.",
     u"Gallons per Minute|fr|Gallons par minute|de|Gallonen pro Minute|kt|garonn maifunn"},
    {17, u"L/min|kt|.b.L/min.e.",
     u"Liters per Minute|fr|Litres par minute|de|Liter pro Minute|kt|riltutoru maifunn"},
    {18, u"ImpGal/min|kt|.b.ImpGal/min.e.",
     u"Imperial Gallons per Minute|fr|Gallons impériaux par minute|de|"
     u"Imperiale Gallonen pro Minute|kt|eikoku garonn maifunn"},
    {19, u"Cum/h|kt|.b.Cum/h.e.",
     u"Cubic Meters per Hour|fr|Mètres cubes par heure|de|Kubikmeter pro Stunde|kt|"
     u"riltupoume-toru maizi"},
    // Velocity
    {20, u"ft/s|kt|.b.ft/s.e.",
     u"Feet per Second|fr|Pieds par seconde|de|Fuß pro Sekunde|kt|fwi-to maibyou"},
    {21, u"m/s|kt|.b.m/s.e.",
     u"Meters per Second|fr|Mètres par seconde|de|Meter pro Sekunde|kt|me-toru maibyou"},
    // Volume flow
    {22, u"gal/s|kt|.b.gal/s.e.",
     u"Gallons per Second|fr|Gallons par seconde|de|Gallonen pro Sekunde|kt|garonn maibyou"},
    {23, u"MMgal/d|kt|.b.MMgal/d.e.",
     u"Million Gallons per Day|fr|Millions de gallons par jour|de|"
     u"Millionen Gallonen pro Tag|kt|hyakumann garonn mainiti"},
    {24, u"L/s|kt|.b.L/s.e.",
     u"Liters per Second|fr|Litres par seconde|de|Liter pro Sekunde|kt|riltutoru maibyou"},
    {25, u"MML/d|kt|.b.MML/d.e.",
     u"Million Liters per Day|fr|Millions de litres par jour|de|Millionen Liter pro Tag|kt|"
     u"hyakumann riltutoru mainiti"},
    {26, u"Cuft/s|kt|.b.Cuft/s.e.",
     u"Cubic Feet per Second|fr|Pieds cubes par seconde|de|Kubikfuß pro Sekunde|kt|"
     u"riltupou fwi-to maibyou"},
    {27, u"Cuft/d|kt|.b.Cuft/d.e.",
     u"Cubic Feet per Day|fr|Pieds cubes par jour|de|Kubikfuß pro Tag|kt|"
     u"riltupou fwi-to mainiti"},
    {28, u"Cum/s|kt|.b.Cum/s.e.",
     u"Cubic Meters per Second|fr|Mètres cubes par seconde|de|Kubikmeter pro Sekunde|kt|"
     u"riltupoume-toru maibyou"},
    {29, u"Cum/d|kt|.b.Cum/d.e.",
     u"Cubic Meters per Day|fr|Mètres cubes par jour|de|Kubikmeter pro Tag|kt|"
     u"riltupoume-toru mainiti"},
    {30, u"ImpGal/h|kt|.b.ImpGal/h.e.",
     u"Imperial Gallons per Hour|fr|Gallons impériaux par heure|de|"
     u"Imperiale Gallonen pro Stunde|kt|eikoku garonn maizi"},
    {31, u"ImpGal/d|kt|.b.ImpGal/d.e.",
     u"Imperial Gallons per Day|fr|Gallons impériaux par jour|de|"
     u"Imperiale Gallonen pro Tag|kt|eikoku garonn mainiti"},
    // Temperature
    {32, u"degC|fr|°C|de|°C|kt|.b.degC.e.",
     u"Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"},
    {33, u"degF|kt|.b.degF.e.",
     u"Degrees Fahrenheit|fr|Degrés Fahrenheit|de|Grad Fahrenheit|kt|.b.Deg .e.fwa-rennhaito"},
    {34, u"degR|kt|.b.degR.e.",
     u"Degrees Rankine|fr|Degrés Rankine|de|Grad Rankine|kt|.b.Deg .e.rannkinn"},
    {35, u"Kelvin|kt|.b.Kelvin.e.",
     u"Kelvin|fr|Kelvin (température absolue)|de|Kelvin (absolute Temperatur)|kt|kerubinn"},
    // Electrical
    {36, u"mV|kt|.b.mV.e.", u"Millivolts|fr|Millivolt|de|Millivolt|kt|miriboruto"},
    {37, u"Ohm|kt|.b.Ohm.e.", u"Ohms|fr|Ohm|de|Ohm|kt|o-mu"},
    {38, u"Hz|kt|.b.Hz.e.",
     u"Hertz|fr|Hertz (cycles par seconde)|de|Hertz (Schwingungen pro Sekunde)|kt|herutu"},
    {39, u"mA|kt|.b.mA.e.", u"Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"},
    // Volume
    {40, u"gal|kt|.b.gal.e.", u"Gallons|fr|Gallons américains|de|US-Gallonen|kt|beigaronn"},
    {41, u"L|kt|.b.L.e.", u"Liters|fr|Litres|de|Liter|kt|riltutoru"},
    {42, u"ImpGal|kt|.b.ImpGal.e.",
     u"Imperial Gallons|fr|Gallons impériaux|de|Imperiale Gallonen|kt|eikoku garonn"},
    {43, u"Cum|kt|.b.Cum.e.", u"Cubic Meters|fr|Mètres cubes|de|Kubikmeter|kt|riltupoume-toru"},
    // Length
    {44, u"ft|kt|.b.ft.e.", u"Feet|fr|Pieds|de|Fuß|kt|fwi-to"},
    {45, u"m|kt|.b.m.e.", u"Meters|fr|Mètres|de|Meter|kt|me-toru"},
    {46, u"bbl|kt|.b.bbl.e.", u"Barrels|fr|Barils|de|Barrel|kt|ba-reru"},
    {47, u"in|kt|.b.in.e.", u"Inches|fr|Pouces|de|Zoll|kt|innti"},
    {48, u"cm|kt|.b.cm.e.", u"Centimeters|fr|Centimètres|de|Zentimeter|kt|senntime-toru"},
    {49, u"mm|kt|.b.mm.e.", u"Millimeters|fr|Millimètres|de|Millimeter|kt|mirime-toru"},
    // Time
    {50, u"min|kt|.b.min.e.", u"Minutes|fr|Minute|de|Minuten|kt|funn"},
    {51, u"s|kt|.b.s.e.", u"Seconds|fr|Secondes|de|Sekunden|kt|byou"},
    {52, u"h|kt|.b.h.e.", u"Hours|fr|Heures|de|Stunden|kt|zikann"},
    {53, u"d|kt|.b.d.e.", u"Days|fr|Jours|de|Tage|kt|niti"},
    // Viscosity, conductance, miscellaneous
    {54, u"cSto|kt|.b.cSto.e.",
     u"Centistokes|fr|Centistokes (viscosité cinématique)|de|"
     u"Centistokes (kinematische Viskosität)|kt|sennti suto-kusu"},
    {55, u"cPoise|kt|.b.cPoise.e.", u"Centipoise|fr|Centipoises|de|Zentipoise|kt|sennti poazu"},
    {56, u"uMho|kt|.b.uMho.e.",
     u"Microsiemens|fr|Microsiemens (conductance)|de|Mikrosiemens|kt|maikuro zi-mennsu"},
    {57, u"%|kt|.b.%.e.", u"Percent|fr|Pourcentage|de|Prozent|kt|pa-sennto"},
    {58, u"V|kt|.b.V.e.", u"Volts|fr|Volt|de|Volt|kt|boruto"},
    {59, u"pH|kt|.b.pH.e.", u"pH|fr|Potentiel hydrogène (pH)|de|pH-Wert|kt|.b.pH.e. ti"},
    // Mass
    {60, u"g|kt|.b.g.e.", u"Grams|fr|Grammes|de|Gramm|kt|guramu"},
    {61, u"kg|kt|.b.kg.e.", u"Kilograms|fr|Kilogrammes|de|Kilogramm|kt|kiroguramu"},
    {62, u"MetTon|kt|.b.MetTon.e.",
     u"Metric Tons|fr|Tonnes métriques|de|Metrische Tonnen|kt|me-toru tonn"},
    {63, u"lb|kt|.b.lb.e.", u"Pounds|fr|Livres|de|Pfund|kt|ponndo"},
    {64, u"STon|kt|.b.STon.e.",
     u"Short Tons|fr|Tonnes courtes|de|Amerikanische Tonnen|kt|syo-to tonn"},
    {65, u"LTon|kt|.b.LTon.e.", u"Long Tons|fr|Tonnes longues|de|Britische Tonnen|kt|ronngu tonn"},
    // Mass flow
    {70, u"g/s|kt|.b.g/s.e.",
     u"Grams per Second|fr|Grammes par seconde|de|Gramm pro Sekunde|kt|guramu maibyou"},
    {71, u"g/min|kt|.b.g/min.e.",
     u"Grams per Minute|fr|Grammes par minute|de|Gramm pro Minute|kt|guramu maifunn"},
    {72, u"g/h|kt|.b.g/h.e.",
     u"Grams per Hour|fr|Grammes par heure|de|Gramm pro Stunde|kt|guramu maizi"},
    {73, u"kg/s|kt|.b.kg/s.e.",
     u"Kilograms per Second|fr|Kilogrammes par seconde|de|Kilogramm pro Sekunde|kt|"
     u"kiroguramu maibyou"},
    {74, u"kg/min|kt|.b.kg/min.e.",
     u"Kilograms per Minute|fr|Kilogrammes par minute|de|Kilogramm pro Minute|kt|"
     u"kiroguramu maifunn"},
    {75, u"kg/h|kt|.b.kg/h.e.",
     u"Kilograms per Hour|fr|Kilogrammes par heure|de|Kilogramm pro Stunde|kt|"
     u"kiroguramu maizi"},
    {76, u"kg/d|kt|.b.kg/d.e.",
     u"Kilograms per Day|fr|Kilogrammes par jour|de|Kilogramm pro Tag|kt|kiroguramu mainiti"},
    {77, u"MetTon/min|kt|.b.MetTon/min.e.",
     u"Metric Tons per Minute|fr|Tonnes métriques par minute|de|"
     u"Metrische Tonnen pro Minute|kt|me-toru tonn maifunn"},
    {78, u"MetTon/h|kt|.b.MetTon/h.e.",
     u"Metric Tons per Hour|fr|Tonnes métriques par heure|de|"
     u"Metrische Tonnen pro Stunde|kt|me-toru tonn maizi"},
    {79, u"MetTon/d|kt|.b.MetTon/d.e.",
     u"Metric Tons per Day|fr|Tonnes métriques par jour|de|Metrische Tonnen pro Tag|kt|"
     u"me-toru tonn mainiti"},
    {80, u"lb/s|kt|.b.lb/s.e.",
     u"Pounds per Second|fr|Livres par seconde|de|Pfund pro Sekunde|kt|ponndo maibyou"},
    {81, u"lb/min|kt|.b.lb/min.e.",
     u"Pounds per Minute|fr|Livres par minute|de|Pfund pro Minute|kt|ponndo maifunn"},
    {82, u"lb/h|kt|.b.lb/h.e.",
     u"Pounds per Hour|fr|Livres par heure|de|Pfund pro Stunde|kt|ponndo maizi"},
    {83, u"lb/d|kt|.b.lb/d.e.",
     u"Pounds per Day|fr|Livres par jour|de|Pfund pro Tag|kt|ponndo mainiti"},
    {84, u"STon/min|kt|.b.STon/min.e.",
     u"Short Tons per Minute|fr|Tonnes courtes par minute|de|"
     u"Amerikanische Tonnen pro Minute|kt|syo-to tonn maifunn"},
    {85, u"STon/h|kt|.b.STon/h.e.",
     u"Short Tons per Hour|fr|Tonnes courtes par heure|de|"
     u"Amerikanische Tonnen pro Stunde|kt|syo-to tonn maizi"},
    {86, u"STon/d|kt|.b.STon/d.e.",
     u"Short Tons per Day|fr|Tonnes courtes par jour|de|Amerikanische Tonnen pro Tag|kt|"
     u"syo-to tonn mainiti"},
    {87, u"LTon/h|kt|.b.LTon/h.e.",
     u"Long Tons per Hour|fr|Tonnes longues par heure|de|Britische Tonnen pro Stunde|kt|"
     u"ronngu tonn maizi"},
    {88, u"LTon/d|kt|.b.LTon/d.e.",
     u"Long Tons per Day|fr|Tonnes longues par jour|de|Britische Tonnen pro Tag|kt|"
     u"ronngu tonn mainiti"},
    // Density and concentration
    {90, u"SGU|kt|.b.SGU.e.",
     u"Specific Gravity Units|fr|Unités de densité relative|de|"
     u"Einheiten der relativen Dichte|kt|hizyuu tanni"},
    {91, u"g/Cucm|kt|.b.g/Cucm.e.",
     u"Grams per Cubic Centimeter|fr|Grammes par centimètre cube|de|"
     u"Gramm pro Kubikzentimeter|kt|riltupou senntime-toru atari guramu"},
    {92, u"kg/Cum|kt|.b.kg/Cum.e.",
     u"Kilograms per Cubic Meter|fr|Kilogrammes par mètre cube|de|"
     u"Kilogramm pro Kubikmeter|kt|riltupoume-toru atari kiroguramu"},
    {93, u"lb/gal|kt|.b.lb/gal.e.",
     u"Pounds per Gallon|fr|Livres par gallon|de|Pfund pro Gallone|kt|garonn atari ponndo"},
    {94, u"lb/Cuft|kt|.b.lb/Cuft.e.",
     u"Pounds per Cubic Foot|fr|Livres par pied cube|de|Pfund pro Kubikfuß|kt|"
     u"riltupou fwi-to atari ponndo"},
    {95, u"g/mL|kt|.b.g/mL.e.",
     u"Grams per Milliliter|fr|Grammes par millilitre|de|Gramm pro Milliliter|kt|"
     u"miririltutoru atari guramu"},
    {96, u"kg/L|kt|.b.kg/L.e.",
     u"Kilograms per Liter|fr|Kilogrammes par litre|de|Kilogramm pro Liter|kt|"
     u"riltutoru atari kiroguramu"},
    {97, u"g/L|kt|.b.g/L.e.",
     u"Grams per Liter|fr|Grammes par litre|de|Gramm pro Liter|kt|riltutoru atari guramu"},
    {98, u"lb/CuIn|kt|.b.lb/CuIn.e.",
     u"Pounds per Cubic Inch|fr|Livres par pouce cube|de|Pfund pro Kubikzoll|kt|"
     u"riltupou innti atari ponndo"},
    {99, u"STon/CuYd|kt|.b.STon/CuYd.e.",
     u"Short Tons per Cubic Yard|fr|Tonnes courtes par yard cube|de|"
     u"Amerikanische Tonnen pro Kubikyard|kt|riltupou ya-do atari syo-to tonn"},
    {100, u"degTwad|kt|.b.degTwad.e.",
     u"Degrees Twaddell|fr|Degrés Twaddell|de|Grad Twaddell|kt|.b.Deg .e.towadoru"},
    {101, u"degBrix|kt|.b.degBrix.e.",
     u"Degrees Brix|fr|Degrés Brix|de|Grad Brix|kt|.b.Deg .e.buriltukusu"},
    {102, u"degBaum hv|kt|.b.degBaum hv.e.",
     u"Degrees Baume Heavy|fr|Degrés Baumé lourd|de|Grad Baumé schwer|kt|"
     u".b.Deg .e.bo-me zyuu"},
    {103, u"degBaum lt|kt|.b.degBaum lt.e.",
     u"Degrees Baume Light|fr|Degrés Baumé léger|de|Grad Baumé leicht|kt|.b.Deg .e.bo-me kei"},
    {104, u"degAPI|kt|.b.degAPI.e.", u"Degrees API|fr|Degrés API|de|Grad API|kt|.b.API.e. do"},
    {105, u"% sol/wt|kt|.b.% sol/wt.e.",
     u"Percent Solids per Weight|fr|Pourcentage de solides en poids|de|"
     u"Prozent Feststoff nach Gewicht|kt|kokeibunn zyuuryou pa-sennto"},
    {106, u"% sol/vol|kt|.b.% sol/vol.e.",
     u"Percent Solids per Volume|fr|Pourcentage de solides en volume|de|"
     u"Prozent Feststoff nach Volumen|kt|kokeibunn taiseki pa-sennto"},
    {107, u"degBall|kt|.b.degBall.e.",
     u"Degrees Balling|fr|Degrés Balling|de|Grad Balling|kt|.b.Deg .e.barinngu"},
    {108, u"proof/vol|kt|.b.proof/vol.e.",
     u"Proof per Volume|fr|Degré proof en volume|de|Proof nach Volumen|kt|puru-hu taiseki"},
    {109, u"proof/mass|kt|.b.proof/mass.e.",
     u"Proof per Mass|fr|Degré proof en masse|de|Proof nach Masse|kt|puru-hu situryou"},
    // Volume
    {110, u"bush|kt|.b.bush.e.", u"Bushels|fr|Boisseaux|de|Scheffel|kt|bultusyeru"},
    {111, u"Cuyd|kt|.b.Cuyd.e.", u"Cubic Yards|fr|Yards cubes|de|Kubikyard|kt|riltupou ya-do"},
    {112, u"Cuft|kt|.b.Cuft.e.", u"Cubic Feet|fr|Pieds cubes|de|Kubikfuß|kt|riltupou fwi-to"},
    {113, u"CuIn|kt|.b.CuIn.e.", u"Cubic Inches|fr|Pouces cubes|de|Kubikzoll|kt|riltupou innti"},
    // Velocity
    {120, u"m/h|kt|.b.m/h.e.",
     u"Meters per Hour|fr|Mètres par heure|de|Meter pro Stunde|kt|me-toru maizi"},
    // Volume flow
    {130, u"Cuft/h|kt|.b.Cuft/h.e.",
     u"Cubic Feet per Hour|fr|Pieds cubes par heure|de|Kubikfuß pro Stunde|kt|"
     u"riltupou fwi-to maizi"},
    {131, u"Cum/min|kt|.b.Cum/min.e.",
     u"Cubic Meters per Minute|fr|Mètres cubes par minute|de|Kubikmeter pro Minute|kt|"
     u"riltupoume-toru maifunn"},
    {132, u"bbl/s|kt|.b.bbl/s.e.",
     u"Barrels per Second|fr|Barils par seconde|de|Barrel pro Sekunde|kt|ba-reru maibyou"},
    {133, u"bbl/min|kt|.b.bbl/min.e.",
     u"Barrels per Minute|fr|Barils par minute|de|Barrel pro Minute|kt|ba-reru maifunn"},
    {134, u"bbl/h|kt|.b.bbl/h.e.",
     u"Barrels per Hour|fr|Barils par heure|de|Barrel pro Stunde|kt|ba-reru maizi"},
    {135, u"bbl/d|kt|.b.bbl/d.e.",
     u"Barrels per Day|fr|Barils par jour|de|Barrel pro Tag|kt|ba-reru mainiti"},
    {136, u"gal/h|kt|.b.gal/h.e.",
     u"Gallons per Hour|fr|Gallons par heure|de|Gallonen pro Stunde|kt|garonn maizi"},
    {137, u"ImpGal/s|kt|.b.ImpGal/s.e.",
     u"Imperial Gallons per Second|fr|Gallons impériaux par seconde|de|"
     u"Imperiale Gallonen pro Sekunde|kt|eikoku garonn maibyou"},
    {138, u"L/h|kt|.b.L/h.e.",
     u"Liters per Hour|fr|Litres par heure|de|Liter pro Stunde|kt|riltutoru maizi"},
    // Miscellaneous
    {150, u"% Stm qual|kt|.b.% Stm qual.e.",
     u"Percent Steam Quality|fr|Pourcentage de titre de vapeur|de|Prozent Dampfqualität|kt|"
     u"zyouki kannsodo pa-sennto"},
    {151, u"ftin16|kt|.b.ftin16.e.",
     u"Feet Inches Sixteenths|fr|Pieds, pouces et seizièmes|de|Fuß, Zoll und Sechzehntel|kt|"
     u"fwi-to innti .b.1/16.e."},
    {152, u"Cuft/lb|kt|.b.Cuft/lb.e.",
     u"Cubic Feet per Pound|fr|Pieds cubes par livre|de|Kubikfuß pro Pfund|kt|"
     u"ponndo atari riltupou fwi-to"},
    {153, u"pF|kt|.b.pF.e.", u"Picofarads|fr|Picofarad|de|Picofarad|kt|pikofwarado"},
    {160, u"% plato|kt|.b.% plato.e.",
     u"Percent Plato|fr|Pourcentage Plato|de|Prozent Plato|kt|purato pa-sennto"},
    // Later additions
    {235, u"gal/d|kt|.b.gal/d.e.",
     u"Gallons per Day|fr|Gallons par jour|de|Gallonen pro Tag|kt|garonn mainiti"},
    {236, u"hL|kt|.b.hL.e.", u"Hectoliters|fr|Hectolitres|de|Hektoliter|kt|hekutoriltutoru"},
    {237, u"MPa|kt|.b.MPa.e.", u"Megapascals|fr|Mégapascal|de|Megapascal|kt|megapasukaru"},
    {238, u"inH2O 4C|kt|.b.inH2O 4C.e.",
     u"Inches of Water at 4 Degrees Celsius|fr|Pouces d'eau à 4°C|de|"
     u"Inch Wassersäule bei 4°C|kt|innti suityuu .b.at 4 deg .e.serusiusu"},
    {239, u"mmH2O 4C|kt|.b.mmH2O 4C.e.",
     u"Millimeters of Water at 4 Degrees Celsius|fr|Millimètres d'eau à 4°C|de|"
     u"Millimeter Wassersäule bei 4°C|kt|mirime-toru suityuu .b.at 4 deg .e.serusiusu"},
    {250, kNotUsedText, u""},
    {251, kNoneText, u""},
    {252, kUnknownText, u""},
    {253, kSpecialText, u""},
}};
// The default must be a value that appears in kUnitsCode, and it names the last row, the one
// carrying kSpecialText. The static_assert below checks the whole table through isCodeTable. That
// check rejects a default that matches no row. It rejects values that are out of order, repeated,
// or above 255. It also rejects a declared size of 132 that differs from the rows written, because
// any unwritten trailing row has an empty description. So adding a unit means keeping the rows in
// ascending value order and raising the array size by one for each new row. Changing this default
// means picking a value that some row already has.
inline constexpr std::int32_t kUnitsCodeDefault = 253;

// clang-format on

static_assert(isCodeTable(kUnitsCode, kUnitsCodeDefault));

} // namespace dd::variables
