// The texts of the response codes, each kept once: many commands list the same code with the
// same text. Each is a localized text whose English default comes first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dd::commands {

enum class Reason : std::uint8_t {
    NoSpecificError,
    InvalidSelection,
    ValueTooHigh,
    ValueTooLow,
    TooFewDataBytes,
    FieldDeviceSpecificError,
    WriteProtectMode,
    UpdateFail,
    UpdateInProgress,
    SetToNearestValue,
    SetToNearestValueEnglishOnly,
    AppliedProcessTooHigh,
    InvalidValueSelection,
    AppliedProcessTooLow,
    MultidropMode,
    SpanTooSmall,
    LowerRangePushedUpperRange,
    AccessRestricted,
    Count,
};

inline constexpr std::array<std::u16string_view, static_cast<std::size_t>(Reason::Count)>
    kReasonTexts{
        u"No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
        u"arimasenn",
        u"Invalid selection|fr|Sélection invalide|de|Ungültige Auswahl|kt|mukouna senntaku",
        u"Value was too high|fr|Valeur trop élevée|de|Wert zu hoch|kt|ataiga takasugimasu",
        u"Value was too low|fr|Valeur trop basse|de|Wert zu niedrig|kt|ataiga hikusugimasu",
        u"Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
        u"empfang|kt|tadasiku tuusinnsaremasenndesita",
        u"Field device specific error|fr|Erreur spécifique à l'appareil|de|Gerätespezifischer "
        u"Fehler|kt|debaisu koyuuno era-",
        u"In write protect mode|fr|En mode protection écriture|de|Im Schreibschutzmodus|kt|"
        u"kakikomi hogo mo-dodesu",
        u"Update fail|fr|Échec de la mise à jour|de|Aktualisierung fehlgeschlagen|kt|kousinnni "
        u"siltupaisimasita",
        u"Update In progress|fr|Mise à jour en cours|de|Aktualisierung läuft|kt|kousinntyuudesu",
        u"Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf "
        u"nächstmögl.Wert gesetzt|kt|tikai ataini seltutosimasu",
        u"Set to nearest possible value",
        u"Applied process too high|fr|Process appliqué trop élevé|de|Anliegender Prozeßwert zu "
        u"hoch|kt|innka purosesuga takasugimasu",
        u"Invalid value selection",
        u"Applied process too low|fr|Process appliqué trop bas|de|Anliegender Prozeßwert zu "
        u"niedrig|kt|innka purosesuga hikusugimasu",
        u"In multidrop mode|fr|En mode multipoint|de|Im Multidrop-Betrieb|kt|marutidoroltupu "
        u"mo-dodesu",
        u"Span too small|fr|Échelle trop petite|de|Meßspanne zu klein|kt|supannga "
        u"tiisasugimasu",
        u"New lower range value pushed upper range value over upper sensor limit|fr|La nouv "
        u"valeur basse éch repousse la valeur haute éch au-delà du maxi de gamme|de|Neuer "
        u"Meßanfang hat Meßende über die obere Meßbereichsgrenze geschoben|kt|atarasii .b.Lower "
        u".e.rennzino atainiyori .b.Upper .e.rennzino ataiga sennsa-rimiltutowo koemasita",
        u"Access restricted|fr|Accès restreint|de|Zugriff eingeschränkt|kt|akusesuga "
        u"seigennsareteimasu",
    };

constexpr std::u16string_view reasonText(Reason reason) {
    return kReasonTexts[static_cast<std::size_t>(reason)];
}

} // namespace dd::commands
