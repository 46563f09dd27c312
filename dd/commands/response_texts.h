// The reasons of the response codes, each with its text and kept once: many commands list the
// same code with the same text. Each text is a localized text whose English default comes
// first.
#pragma once

#include <string_view>

namespace dd::commands::reason {

// Each text is '|'-separated: the English default, then each language tag followed by its
// translation. A text split over adjacent literals is joined by the compiler, so the space at the
// end of one piece is part of the text.
inline constexpr std::u16string_view kNoSpecificError =
    u"No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
    u"arimasenn";
inline constexpr std::u16string_view kInvalidSelection =
    u"Invalid selection|fr|Sélection invalide|de|Ungültige Auswahl|kt|mukouna senntaku";
inline constexpr std::u16string_view kValueTooHigh =
    u"Value was too high|fr|Valeur trop élevée|de|Wert zu hoch|kt|ataiga takasugimasu";
inline constexpr std::u16string_view kValueTooLow =
    u"Value was too low|fr|Valeur trop basse|de|Wert zu niedrig|kt|ataiga hikusugimasu";
inline constexpr std::u16string_view kTooFewDataBytes =
    u"Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
    u"empfang|kt|tadasiku tuusinnsaremasenndesita";
inline constexpr std::u16string_view kFieldDeviceSpecificError =
    u"Field device specific error|fr|Erreur spécifique à l'appareil|de|Gerätespezifischer "
    u"Fehler|kt|debaisu koyuuno era-";
inline constexpr std::u16string_view kWriteProtectMode =
    u"In write protect mode|fr|En mode protection écriture|de|Im Schreibschutzmodus|kt|"
    u"kakikomi hogo mo-dodesu";
inline constexpr std::u16string_view kUpdateFail =
    u"Update fail|fr|Échec de la mise à jour|de|Aktualisierung fehlgeschlagen|kt|kousinnni "
    u"siltupaisimasita";
inline constexpr std::u16string_view kUpdateInProgress =
    u"Update In progress|fr|Mise à jour en cours|de|Aktualisierung läuft|kt|kousinntyuudesu";
inline constexpr std::u16string_view kSetToNearestValue =
    u"Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf "
    u"nächstmögl.Wert gesetzt|kt|tikai ataini seltutosimasu";
// Same English as kSetToNearestValue but with no language tags. The two are separate constants, so
// a code's choice between them decides whether translations come with it.
inline constexpr std::u16string_view kSetToNearestValueEnglishOnly =
    u"Set to nearest possible value";
inline constexpr std::u16string_view kAppliedProcessTooHigh =
    u"Applied process too high|fr|Process appliqué trop élevé|de|Anliegender Prozeßwert zu "
    u"hoch|kt|innka purosesuga takasugimasu";
// English only: there is no tag and no translation.
inline constexpr std::u16string_view kInvalidValueSelection = u"Invalid value selection";
inline constexpr std::u16string_view kAppliedProcessTooLow =
    u"Applied process too low|fr|Process appliqué trop bas|de|Anliegender Prozeßwert zu "
    u"niedrig|kt|innka purosesuga hikusugimasu";
inline constexpr std::u16string_view kMultidropMode =
    u"In multidrop mode|fr|En mode multipoint|de|Im Multidrop-Betrieb|kt|marutidoroltupu "
    u"mo-dodesu";
inline constexpr std::u16string_view kSpanTooSmall =
    u"Span too small|fr|Échelle trop petite|de|Meßspanne zu klein|kt|supannga "
    u"tiisasugimasu";
// The longest text. The English part holds the whole message, and the pieces run over several
// literals that join into one view.
inline constexpr std::u16string_view kLowerRangePushedUpperRange =
    u"New lower range value pushed upper range value over upper sensor limit|fr|La nouv "
    u"valeur basse éch repousse la valeur haute éch au-delà du maxi de gamme|de|Neuer "
    u"Meßanfang hat Meßende über die obere Meßbereichsgrenze geschoben|kt|atarasii .b.Lower "
    u".e.rennzino atainiyori .b.Upper .e.rennzino ataiga sennsa-rimiltutowo koemasita";
inline constexpr std::u16string_view kAccessRestricted =
    u"Access restricted|fr|Accès restreint|de|Zugriff eingeschränkt|kt|akusesuga "
    u"seigennsareteimasu";

} // namespace dd::commands::reason
