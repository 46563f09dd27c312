// The device's 126 variables, one row each, in registration order (the dispatchers search
// the same table). Texts are the localized texts the host receives, sections included.
#pragma once

#include <array>

#include "dd/common/device_facts.h"
#include "dd/variables/code_tables.h"
#include "dd/variables/conditions.h"
#include "dd/variables/enumerations.h"
#include "dd/variables/status_bits.h"
#include "dd/variables/unit_lists.h"
#include "dd/variables/variable_row.h"

namespace dd::variables {

using host::kBitEnumerated;
using host::kDate;
using host::kEnumerated;
using host::kFloat;
using host::kIndex;
using host::kPackedAscii;
using host::kUnsignedInteger;

// Rows name only what a variable defines; every other member keeps its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
inline constexpr std::array<Row, 126> kVariables{
    {
     {.name = u"xmtr_specific_status_2",
         .type = kBitEnumerated,
         .size = 1,
         .classes = kDevice | kDynamic | kDiagnostic,
         .handling = Handling::Read,
         .label = u"Status group 3|fr|Groupe états 3|de|Zustandsgruppe 3|kt|sute-tasu guru-pu3",
         .help = u"Field Device Specific Status Byte 3- Data that has Field Device status "
                 u"information relating to: failures / warnings / status of process's.|fr|Octet "
                 u"d'état spécifique à l'instrument 3- Données d'état de l'instrument concernant : "
                 u"défaillances / avertissements / état du procédé.|de|Gerätespezifisches "
                 u"Statusbyte 3- Statusinformationen des Feldgeräts zu: Ausfällen / Warnungen / "
                 u"Prozesszustand.|kt|fwi-rudodebaisu koyuuno sute-tasu .b.byte 3.e.- kosyou / "
                 u"keikoku / purosesu zyoutaini kannsuru debaisu sute-tasu zyouhou.",
         .bits = kStatusGroup3Bits},
     {.name = u"unique_device_type_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kHart,
         .defaultValue = 254,
         .entries = kUniqueDeviceTypeCodeEntries},

     // The standard code tables.
        {.name = u"rosemount_model_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kRosemountModelCodeDefault,
         .entries = kRosemountModelCode},
     {.name = u"rosemount_analytical_model_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kRosemountAnalyticalModelCodeDefault,
         .entries = kRosemountAnalyticalModelCode},
     {.name = u"kayray_model_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kKayrayModelCodeDefault,
         .entries = kKayrayModelCode},
     {.name = u"micro_motion_model_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kMicroMotionModelCodeDefault,
         .entries = kMicroMotionModelCode},
     {.name = u"units_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kUnitsCodeDefault,
         .entries = kUnitsCode},
     {.name = u"transfer_function_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kTransferFunctionCodeDefault,
         .entries = kTransferFunctionCode},
     {.name = u"material_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kMaterialCodeDefault,
         .entries = kMaterialCode},
     {.name = u"alarm_selection_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kAlarmSelectionCodeDefault,
         .entries = kAlarmSelectionCode},
     {.name = u"write_protect_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kWriteProtectCodeDefault,
         .entries = kWriteProtectCode},
     {.name = u"company_identification_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kCompanyIdentificationCodeDefault,
         .entries = kCompanyIdentificationCode},
     {.name = u"burst_mode_control_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kBurstModeControlCodeDefault,
         .entries = kBurstModeControlCode},
     {.name = u"physical_signaling_codes",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kPhysicalSignalingCodesDefault,
         .entries = kPhysicalSignalingCodes},
     {.name = u"flag_assignment",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kFlagAssignmentDefault,
         .entries = kFlagAssignment},
     {.name = u"operating_mode_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .defaultValue = kOperatingModeCodeDefault,
         .entries = kOperatingModeCode},
     {.name = u"analog_output_numbers_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .defaultValue = kAnalogOutputNumbersCodeDefault,
         .entries = kAnalogOutputNumbersCode},

     {.name = u"response_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kDiagnostic | kLocal,
         .defaultValue = 0,
         .entries = kResponseCodeEntries},
     {.name = u"comm_status",
         .type = kBitEnumerated,
         .size = 1,
         .classes = kHart | kDynamic | kDiagnostic,
         .help = u"Communications Error Summary- The Field Device has detected the following error "
                 u"condition while attempting to receive the Host request. Therefore the Command "
                 u"was not accepted, and the Host request caused no change to occur in the Field "
                 u"Device.|fr|Résumé des erreurs de communication- L'instrument a détecté l'erreur "
                 u"suivante en recevant la requête de l'hôte. La commande n'a donc pas été "
                 u"acceptée et la requête de l'hôte n'a entraîné aucune modification dans "
                 u"l'instrument.|de|Zusammenfassung der Kommunikationsfehler- Das Feldgerät hat "
                 u"beim Empfang der Anfrage des Hosts den folgenden Fehler erkannt. Das Kommando "
                 u"wurde daher nicht angenommen, und die Anfrage hat im Feldgerät nichts "
                 u"verändert.|kt|tuusinn era- no gaiyou - fwi-rudodebaisuha hosuto youkyuuno "
                 u"zyusinntyuuni tugino era-wo kennsyutusimasita. sonotame komanndoha "
                 u"uketukeraremasenndesita. hosuto youkyuuniyoru fwi-rudodebaisuno hennkouha "
                 u"arimasenn.",
         .bits = kCommStatusBits},
     {.name = u"device_status",
         .type = kBitEnumerated,
         .size = 1,
         .classes = kHart | kDynamic | kDiagnostic,
         .handling = Handling::Read,
         .label = u"Device status|de|Gerätestatus",
         .help = u"Field Device Status- Data indicating that the Field Device has detected "
                 u"condition(s) in the Field Device relating to: its hardware / the validity of a "
                 u"variable / its operating status / an internal process.|fr|État de "
                 u"l'instrument- Données indiquant que l'instrument a détecté une ou plusieurs "
                 u"conditions concernant : son matériel / la validité d'une variable / son état "
                 u"de fonctionnement / un processus interne.|de|Feldgerätestatus- Daten, die "
                 u"anzeigen, dass das Feldgerät Zustände erkannt hat, die Folgendes betreffen: "
                 u"seine Hardware / die Gültigkeit einer Variablen / seinen Betriebszustand / "
                 u"einen internen Ablauf.|kt|fwi-rudodebaisu sute-tasu - fwi-rudodebaisuga tugini "
                 u"kannsuru zyoutaiwo kennsyutusitakotowo simesu de-ta: ha-douea / hennsuuno "
                 u"yuukousei / dousa zyoutai / naibu purosesu.",
         .bits = kDeviceStatusBits},
     {.name = u"manufacturer_id",
         .type = kEnumerated,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
         .help =
             u"Manufacturer Identification Code- References a specific manufacturer, which is "
             u"usually a company name, that is responsible for the manufacture of this Field "
             u"Device.|fr|Code d'identification du fabricant- Désigne le fabricant, "
             u"généralement un nom de société, responsable de la fabrication de cet "
             u"instrument.|de|Herstellerkennung- Bezeichnet den Hersteller, meist einen "
             u"Firmennamen, der für die Fertigung dieses Feldgeräts verantwortlich ist.|kt|me-ka- "
             u"sikibetu ko-do - kono fwi-rudodebaisuno seizouni sekininnwo motu me-ka- "
             u"(tuuzyou kaisyamei) wo simesimasu.",
         .defaultValue = kManufacturerId,
         .entries = kManufacturerIdEntries},
     {.name = u"device_type",
         .type = kEnumerated,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Model|fr|Modèle|de|Modell|kt|moderu",
         .help = u"Model- References the type of Field Device, usually an advertised model number, "
                 u"that is unique to a single manufacturer.|fr|Modèle- Désigne le type "
                 u"d'instrument, généralement une référence commerciale, propre à un "
                 u"fabricant.|de|Modell- Bezeichnet den Typ des Feldgeräts, meist eine "
                 u"veröffentlichte Modellnummer, die innerhalb eines Herstellers eindeutig "
                 u"ist.|kt|moderu - fwi-rudodebaisuno syuruiwo simesimasu. tuuzyouha me-ka- goto "
                 u"ni yuiitu na katabann desu.",
         .defaultValue = kDeviceType,
         .entries = kDeviceTypeEntries},
     {.name = u"request_preambles",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Num req preams|fr|Nb préamb. requête|de|Anz. Anfrage-Präambeln|kt|youkyuu "
                  u"puriannburu suu",
         .help = u"Number of Request Preambles- Number of Preambles required from the Host request "
                 u"by the Field Device.|fr|Nombre de préambules de requête- Nombre de préambules "
                 u"que l'instrument exige dans la requête de l'hôte.|de|Anzahl der "
                 u"Anfrage-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Anfrage des "
                 u"Hosts benötigt.|kt|youkyuu puriannburu suu - fwi-rudodebaisuga hosuto youkyuuni "
                 u"hituyoutosuru puriannburuno kazu.",
         .display = u"%G",
         .edit = u"%G",
         .ranges = {{{.min = i2(2), .max = i2(20)}}}},
     {.name = u"universal_revision",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Universal rev|fr|Rév. universelle|de|Universal-Rev.|kt|yuniba-saru rebizyonn",
         .help = u"Universal Revision- Revision of the Universal Device Description, that the "
                 u"Field Device conforms to.|fr|Révision universelle- Révision de la description "
                 u"d'appareil universelle à laquelle l'instrument est conforme.|de|Universal-"
                 u"Revision- Revision der universellen Gerätebeschreibung, der das Feldgerät "
                 u"entspricht.|kt|yuniba-saru rebizyonn - fwi-rudodebaisuga zyunkyosuru "
                 u"yuniba-saru debaisu disukuripusyonnno rebizyonn.",
         .display = u"%G",
         .edit = u"%G",
         .ranges = {{{.max = i2(253)}}}},
     {.name = u"transmitter_revision",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Fld dev rev|fr|Rév. instrument|de|Geräte-Rev.|kt|fwi-rudodebaisu rebizyonn",
         .help = u"Field Device Revision- Revision of the Field Device Specific Device "
                 u"Description, that the Field Device conforms to.|fr|Révision de l'instrument- "
                 u"Révision de la description d'appareil spécifique à laquelle l'instrument est "
                 u"conforme.|de|Feldgeräte-Revision- Revision der gerätespezifischen "
                 u"Gerätebeschreibung, der das Feldgerät entspricht.|kt|fwi-rudodebaisu "
                 u"rebizyonn - fwi-rudodebaisuga zyunkyosuru debaisu koyuu "
                 u"disukuripusyonnno rebizyonn.",
         .display = u"%G",
         .edit = u"%G",
         .ranges = {{{.min = i2(kDeviceRevision), .max = i2(kDeviceRevision)}}}},
     {.name = u"software_revision",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Software rev|fr|Rév. logiciel|de|Software-Rev.|kt|sofutouea rebizyonn",
         .help = u"Field Device Software Revision- This revision corresponds to the software or "
                 u"firmware, that is embedded in the Field Device.|fr|Révision logicielle de "
                 u"l'instrument- Cette révision correspond au logiciel ou au micrologiciel intégré "
                 u"à l'instrument.|de|Software-Revision des Feldgeräts- Diese Revision entspricht "
                 u"der im Feldgerät eingebetteten Software oder Firmware.|kt|fwi-rudodebaisu "
                 u"sofutouea rebizyonn - fwi-rudodebaisuni kumikomareta sofutouea mataha "
                 u"fa-muueano rebizyonn desu.",
         .display = u"%G",
         .edit = u"%G",
         .ranges = {{{.min = i2(70), .max = i2(253)}}}},
     {.name = u"hardware_revision",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Hardware rev|fr|Rév. matériel|de|Hardware-Rev.|kt|ha-douea rebizyonn",
         .help = u"Hardware Revision- Revision that corresponds to the electronics hardware of the "
                 u"Field Device.|fr|Révision matérielle- Révision correspondant à l'électronique "
                 u"de l'instrument.|de|Hardware-Revision- Revision der Elektronik-Hardware des "
                 u"Feldgeräts.|kt|ha-douea rebizyonn - fwi-rudodebaisuno denisi ha-doueano "
                 u"rebizyonn.",
         .display = u"%G",
         .edit = u"%G"},
     {.name = u"physical_signaling_code",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Physicl signl code|fr|Code signal phys.|de|Phys. Signalcode|kt|buturi singou "
                  u"ko-do",
         .help =
             u"Physical Signaling Code- The Physical Signaling Code describes the type of "
             u"Physical Layer that has been implemented in the hardware that is responsible for "
             u"the HART Communication port.|fr|Code de signalisation physique- Ce code décrit "
             u"le type de couche physique mise en œuvre dans le matériel chargé du port de "
             u"communication HART.|de|Physikalischer Signalcode- Dieser Code beschreibt die "
             u"Art der physikalischen Schicht, die in der für die HART-Kommunikations"
             u"schnittstelle zuständigen Hardware umgesetzt ist.|kt|buturi singou ko-do - "
             u".b.HART.e. tuusinn po-towo tanntousuru ha-doueani zissousareta buturisouno "
             u"syuruiwo simesimasu.",
         .defaultValue = 2,
         .entries = kPhysicalSignalingCodeEntries,
         .describedBy = u"physical_signaling_codes"},
     {.name = u"device_flags",
         .type = kBitEnumerated,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Dev flags|fr|Indicateurs app.|de|Geräte-Flags|kt|debaisu huragu",
         .help = u"Field Device Flags- Describes special features of the Field Device that affect "
                 u"the Data Link Layer.|fr|Indicateurs de l'instrument- Décrivent des "
                 u"particularités de l'instrument qui influent sur la couche liaison de "
                 u"données.|de|Feldgeräte-Flags- Beschreiben besondere Eigenschaften des "
                 u"Feldgeräts, die die Sicherungsschicht betreffen.",
         .bits = kDeviceFlagsBits,
         .describedBy = u"flag_assignment"},
     {.name = u"device_id",
         .type = kUnsignedInteger,
         .size = 3,
         .classes = kHart,
         .handling = Handling::Read,
         .label = u"Dev id|fr|ID appareil|de|Geräte-ID|kt|debaisu .b.ID.e.",
         .help = u"Field Device Identification- Uniquely identifies the Field Device when combined "
                 u"with the Manufacturer Identification and Device Type. Therefore, this variable "
                 u"cannot be modified by the Host user.|fr|Identification de l'instrument- "
                 u"Identifie l'instrument de façon unique, combinée au code fabricant et au type "
                 u"d'appareil. Cette variable ne peut donc pas être modifiée par l'utilisateur de "
                 u"l'hôte.|de|Feldgerätekennung- Kennzeichnet das Feldgerät zusammen mit "
                 u"Herstellerkennung und Gerätetyp eindeutig. Diese Variable kann daher vom "
                 u"Benutzer des Hosts nicht geändert werden.|kt|fwi-rudodebaisu sikibetu - me-ka- "
                 u"sikibetu to debaisu taipu to kumiawasete fwi-rudodebaisuwo yuiitu ni "
                 u"sikibetusimasu. sonotame hosuto yu-za-ha kono hennsuuwo hennkoudekimasenn.",
         .display = u"%G",
         .edit = u"%G"},
     {.name = u"polling_address",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Write,
         .label = u"Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu",
         .help = u"Polling Address- Address used by the Host to identify a Field Device, and "
                 u"changeable by the User to control: the Multidrop Mode for Analog Output 1), and "
                 u"the Analog Output Fixed Mode of Analog Output 1).|fr|Adresse d'interrogation- "
                 u"Adresse utilisée par l'hôte pour identifier un instrument, modifiable par "
                 u"l'utilisateur pour commander : le mode multipoint de la sortie analogique 1) et "
                 u"le mode de sortie fixe de la sortie analogique 1).|de|Aufrufadresse- Adresse, "
                 u"mit der der Host ein Feldgerät anspricht; der Benutzer kann sie ändern, um "
                 u"Folgendes zu steuern: den Multidrop-Betrieb von Analogausgang 1) und den "
                 u"Festwertbetrieb von Analogausgang 1).|kt|po-ringu adoresu - hosutoga "
                 u"fwi-rudodebaisuwo sikibetusuru adoresu. yu-za-ga hennkousite, anarogu "
                 u"syutuuryoku .b.1).e. no marutidoroppu mo-do to kotei mo-dowo seigyo dekimasu.",
         .display = u"%G",
         .edit = u"%G",
         .ranges = {{{.max = i2(15)}}}},
     {.name = u"tag",
         .type = kPackedAscii,
         .size = 8,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SET TAG NUMBER|049MESSTELLE",
         .help = u"Tag- Text that is associated with the Field Device installation. This text can "
                 u"be used by the user in any way. A recommended use is as a unique label to a "
                 u"plant that correlates to a Field Device label: a plant drawing, or on a Control "
                 u"System. This variable is also used as a type of data link layer address "
                 u"handle.|fr|Repère- Texte associé à l'installation de l'instrument. "
                 u"L'utilisateur peut s'en servir comme il l'entend. Il est recommandé de "
                 u"l'utiliser comme repère unique dans l'installation, correspondant au repère de "
                 u"l'instrument sur un plan ou dans un système de conduite. Cette variable sert "
                 u"aussi d'adresse au niveau de la couche liaison de données.|de|"
                 u"Messstellenkennzeichen- Text zur Installation des Feldgeräts. Der Benutzer kann "
                 u"ihn frei verwenden. Empfohlen wird eine in der Anlage eindeutige Kennzeichnung, "
                 u"die der Bezeichnung des Feldgeräts im Anlagenplan oder im Leitsystem "
                 u"entspricht. Die Variable dient auch als Adresse der Sicherungsschicht.|kt|tagu "
                 u"- fwi-rudodebaisuno settibasyoni kannrennsuru tekisuto. yu-za-ha ziyuuni "
                 u"tukaemasu. puranto zumenn ya seigyo sisutemuno fwi-rudodebaisu mei to "
                 u"taiousuru yuiitu na meisyou tosite tukaukotowo suisyousimasu. de-ta rinnku sou "
                 u"no adoresu tosite mo tukawaremasu."},
     {.name = u"message",
         .type = kPackedAscii,
         .size = 32,
         .classes = kDevice,
         .label = u"Message|fr|Texte message|de|Nachricht|kt|meltuse-zi",
         .help = u"Message- Text that is associated with the Field Device. This text can be used "
                 u"by the user in any way. There is no recommended use.|fr|Message- Texte associé "
                 u"à l'instrument. L'utilisateur peut se servir de ce texte comme il l'entend. Il "
                 u"n'y a pas d'utilisation particulière recommandée.|de|Nachricht- freier Text "
                 u"gespeichert im Feldgerät. Die Verwendung ist frei. Es gibt keine "
                 u"Anwendungsempfehlung.|kt|meltuse-zi - fwi-rudodebaisuni kannsuru tekisutowo "
                 u"kirokudekimasu. konotekisutoha ziyuuni tukaukotogadekimasu. koreha "
                 u"supeltukuniha eikyousimasenn."},
     {.name = u"descriptor",
         .type = kPackedAscii,
         .size = 16,
         .classes = kDevice,
         .label = u"Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutusi",
         .help =
             u"Descriptor- Text that is associated with the Field Device. This text can be "
             u"used by the user in any way. There is no specific recommended use.|fr|"
             u"Descripteur- Texte associé à l'instrument. L'utilisateur peut s'en servir comme "
             u"il l'entend. Il n'y a pas d'utilisation particulière recommandée.|de|"
             u"Beschreibung- Text zum Feldgerät. Der Benutzer kann ihn frei verwenden. Es gibt "
             u"keine besondere Anwendungsempfehlung.|kt|kizyutusi - fwi-rudodebaisuni "
             u"kannrennsuru tekisuto. yu-za-ha ziyuuni tukaemasu. tokuni suisyou sareru youtoha "
             u"arimasenn."},
     {.name = u"date",
         .type = kDate,
         .size = 3,
         .classes = kDevice,
         .label = u"Date|fr|Date appareil|de|Datum|kt|hiduke",
         .help = u"Date- Gregorian calendar date that is stored in the Field Device. This date can "
                 u"be used by the user in any way. There is no specific recommended use.|fr|Date- "
                 u"Date du calendrier grégorien enregistrée dans l'instrument. L'utilisateur peut "
                 u"s'en servir comme il l'entend. Il n'y a pas d'utilisation particulière "
                 u"recommandée.|de|Datum- Im Feldgerät gespeichertes Datum des gregorianischen "
                 u"Kalenders. Der Benutzer kann es frei verwenden. Es gibt keine besondere "
                 u"Anwendungsempfehlung.|kt|hiduke - fwi-rudodebaisuni kirokusareta seirekino "
                 u"hiduke. yu-za-ha ziyuuni tukaemasu. tokuni suisyou sareru youtoha arimasenn."},
     {.name = u"write_protect",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Write protect|fr|Protection écriture|de|Schreibschutz|kt|kakikomi hogo",
         .help =
             u"Write Protect Mode- Indicates whether variables can be written to the Field "
             u"Device, or whether commands that cause actions, to be performed in the Field "
             u"Device, can or cannot occur. Depending on the Field Device, this is a mode that "
             u"is controllable by the user, either via the Field Device hardware or the HART "
             u"Protocol.|fr|Mode de protection en écriture- Indique si des variables peuvent "
             u"être écrites dans l'instrument et si des commandes déclenchant des actions dans "
             u"l'instrument sont possibles. Selon l'instrument, l'utilisateur peut commander ce "
             u"mode par le matériel de l'instrument ou par le protocole HART.|de|"
             u"Schreibschutz- Zeigt an, ob Variablen in das Feldgerät geschrieben und ob "
             u"Kommandos ausgeführt werden können, die im Feldgerät Aktionen auslösen. Je nach "
             u"Feldgerät kann der Benutzer diesen Modus über die Hardware des Feldgeräts oder "
             u"über das HART-Protokoll steuern.|kt|kakikomi hogo mo-do - fwi-rudodebaisuni "
             u"hennsuuwo kakikomeruka, mata debaisunaide dousawo okonau komanndoga zikkou "
             u"dekiruka wo simesimasu. debaisuniyotte, ha-douea mataha .b.HART.e. purotokoruno "
             u"dotirakade yu-za-ga seigyo dekimasu.",
         .defaultValue = 253,
         .entries = kWriteProtectEntries,
         .describedBy = u"write_protect_code"},
     {.name = u"private_label_distributor",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Distributor|fr|Distributeur|de|Vertreiber|kt|hannbaimoto",
         .help = u"Private Label Distributor- References the company that is responsible for the "
                 u"distribution of this Field Device to customers.|fr|Distributeur sous marque "
                 u"propre- Désigne la société responsable de la distribution de cet instrument aux "
                 u"clients.|de|Vertreiber- Bezeichnet die Firma, die dieses Feldgerät an Kunden "
                 u"vertreibt.|kt|puraibe-to reberu hannbaimoto - kono fwi-rudodebaisuwo kokyakuni "
                 u"hannbaisuru kaisyawo simesimasu.",
         .defaultValue = 253,
         .entries = kPrivateLabelDistributorEntries,
         .describedBy = u"company_identification_code"},
     {.name = u"final_assembly_number",
         .type = kUnsignedInteger,
         .size = 3,
         .classes = kDevice,
         .label = u"Final asmbly num|fr|N° assemblage final|de|Endmontagenummer|kt|saisyuu "
                  u"kumitate banngou",
         .help = u"Final Assembly Number- Number that is used for identification purposes, and is "
                 u"associated with the overall Field Device.|fr|Numéro d'assemblage final- Numéro "
                 u"servant à l'identification et associé à l'instrument dans son ensemble.|de|"
                 u"Endmontagenummer- Nummer zur Identifikation, die dem gesamten Feldgerät "
                 u"zugeordnet ist.|kt|saisyuu kumitate banngou - fwi-rudodebaisu zentaini "
                 u"kannrennduketa sikibetuyouno banngou.",
         .display = u"6u",
         .edit = u"6u"},
     {.name = u"xmtr_specific_status_0",
         .type = kBitEnumerated,
         .size = 1,
         .classes = kDevice | kDynamic | kDiagnostic,
         .handling = Handling::Read,
         .label = u"Status group 1|fr|Groupe états 1|de|Zustandsgruppe 1|kt|sute-tasu guru-pu1",
         .help = u"Field Device Specific Status Byte 1- Data that has Field Device status "
                 u"information relating to: failures / warnings / status of process's.|fr|Octet "
                 u"d'état spécifique à l'instrument 1- Données d'état de l'instrument concernant : "
                 u"défaillances / avertissements / état du procédé.|de|Gerätespezifisches "
                 u"Statusbyte 1- Statusinformationen des Feldgeräts zu: Ausfällen / Warnungen / "
                 u"Prozesszustand.|kt|fwi-rudodebaisu koyuuno sute-tasu .b.byte 1.e.- kosyou / "
                 u"keikoku / purosesu zyoutaini kannsuru debaisu sute-tasu zyouhou.",
         .bits = kStatusGroup1Bits},
     {.name = u"xmtr_specific_status_1",
         .type = kBitEnumerated,
         .size = 1,
         .classes = kDevice | kDynamic | kDiagnostic,
         .handling = Handling::Read,
         .label = u"Status group 2|fr|Groupe états 2|de|Zustandsgruppe 2|kt|sute-tasu guru-pu2",
         .help = u"Field Device Specific Status Byte 2- Data that has Field Device status "
                 u"information relating to: failures / warnings / status of process's.|fr|Octet "
                 u"d'état spécifique à l'instrument 2- Données d'état de l'instrument concernant : "
                 u"défaillances / avertissements / état du procédé.|de|Gerätespezifisches "
                 u"Statusbyte 2- Statusinformationen des Feldgeräts zu: Ausfällen / Warnungen / "
                 u"Prozesszustand.|kt|fwi-rudodebaisu koyuuno sute-tasu .b.byte 2.e.- kosyou / "
                 u"keikoku / purosesu zyoutaini kannsuru debaisu sute-tasu zyouhou.",
         .bits = kStatusGroup2Bits},
     {.name = u"response_preambles",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Write,
         .label = u"Num resp preams|fr|Nb préamb. réponse|de|Anz. Antwort-Präambeln|kt|outou "
                  u"puriannburu suu",
         .help = u"Number of Response Preambles- Number of Preambles to be sent in the response "
                 u"message from the Field Device to the Host.|fr|Nombre de préambules de réponse- "
                 u"Nombre de préambules envoyés dans la réponse de l'instrument à l'hôte.|de|"
                 u"Anzahl der Antwort-Präambeln- Anzahl der Präambeln, die das Feldgerät in seiner "
                 u"Antwort an den Host sendet.|kt|outou puriannburu suu - fwi-rudodebaisukara "
                 u"hosutoeno outou messe-zini tukeru puriannburuno kazu.",
         .display = u"%G",
         .edit = u"%G"},
     {.name = u"burst_command_number",
         .type = kEnumerated,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Write,
         .label = u"Burst option|fr|Option rafale|de|Burst-Option|kt|ba-suto opusyonn",
         .help = u"Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is "
                 u"enabled.|fr|Option rafale- Sélectionne la ou les variables transmises lorsque "
                 u"le mode rafale est activé.|de|Burst-Option- Wählt die Variable(n), die im "
                 u"Burst-Modus gesendet werden.|kt|ba-suto opusyonn - ba-suto mo-doga yuukouno "
                 u"toki ni sousinnsuru hennsuuwo erabimasu.",
         .defaultValue = 3,
         .entries = kBurstCommandNumberEntries},
     {.name = u"burst_mode_select",
         .type = kEnumerated,
         .size = 1,
         .classes = kHart,
         .handling = Handling::Write,
         .label = u"Burst mode|fr|Mode rafale|de|Burst-Modus|kt|ba-suto mo-do",
         .help =
             u"Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst "
             u"is enabled the Field Device will generate HART messages on the Link without "
             u"individual requests from the Host.|fr|Sélection du mode rafale- Sélectionne le "
             u"mode de la fonction rafale. Si la rafale est activée, l'instrument émet des "
             u"messages HART sur la liaison sans requête individuelle de l'hôte.|de|Auswahl "
             u"Burst-Modus- Wählt den Modus der Burst-Funktion. Ist Burst eingeschaltet, sendet "
             u"das Feldgerät HART-Nachrichten ohne einzelne Anfragen des Hosts.|kt|ba-suto "
             u"mo-do sentaku - ba-suto kinouno mo-dowo erabimasu. ba-suto ga yuukouno baai, "
             u"fwi-rudodebaisuha hosutokarano youkyuu nasini .b.HART.e. messe-ziwo "
             u"sousinnsimasu.",
         .defaultValue = 1,
         .entries = kBurstModeSelectEntries},
     {.name = u"percent_range",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"PERCENT RANGE|049PROZENT BEREICH",
         .display = u"6.1f",
         .edit = u"%G",
         .unit = u"%"},
     {.name = u"output_transfer_function",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Xfer fnctn|fr|Fonct. transfert|de|Übertragungsfkt.|kt|dentatu kannsuu",
         .defaultValue = 243,
         .entries = kOutputTransferFunctionEntries,
         .describedBy = u"transfer_function_code"},
     {.name = u"sensor_minimum_span",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"Min. Span|049Min. Spanne",
         .display = u"6.1f",
         .edit = u"%G"},
     {.name = u"sensor_serial_number",
         .type = kUnsignedInteger,
         .size = 3,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"SERIAL-NO. SENS.|049SERIEN-NR. SENS.",
         .display = u"7d",
         .edit = u"%G"},

     // Measurement and configuration.
        {.name = u"format",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"FORMAT",
         .display = u"%G",
         .edit = u"%G",
         .ranges = {{{.min = i2(0), .max = i2(4)}}}},
     {.name = u"pressure_unit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"SELECT PRESS.UNIT|049DRUCKEINHEIT",
         .defaultValue = 237,
         .entries = kPressureUnits},
     {.name = u"temperature_units",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"TEMPERATURE UNIT|049TEMPERATUREINHEIT",
         .defaultValue = 35,
         .entries = kTemperatureUnits},
     {.name = u"lin_units",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"UNIT AFTER LIN.|049EINHEIT NACH LIN.",
         .defaultValue = 253,
         .entriesWhen = linearisedUnitEntries},
     {.name = u"nul_unit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .label = u"NO UNIT|049KEINE EINHEIT",
         .defaultValue = 250,
         .entries = kNulUnitEntries},
     {.name = u"percent_unit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .label = u"PERCENT|049PROZENT",
         .defaultValue = 57,
         .entries = kPercentUnitEntries},
     {.name = u"current_unit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .label = u"CURRENT UNIT|049STROMEINHEIT",
         .defaultValue = 39,
         .entries = kCurrentUnitEntries},
     {.name = u"measured_parameter",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"MEASURED VALUE|049MESSWERT",
         .edit = u"%G",
         .displayWhen = measuredValueFormat},
     {.name = u"lower_range_value",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SET  4 mA VALUE|049SETZE  4 mA WERT",
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"upper_range_value",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SET 20 mA VALUE|049SETZE 20 mA WERT",
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"bias_pressure",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SET BIAS PRESSURE|049SETZE LAGEKORREKTUR",
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"pressure_damping",
         .type = kFloat,
         .classes = kClass0,
         .handling = Handling::ReadWrite,
         .label = u"SET OUTPUT DAMP.|049DAEMPFE_AUSGANG",
         .display = u".1f",
         .edit = u".1f",
         .unit = u"s"},
     {.name = u"alarm_selection_code_1",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"ALARM MODE|de|ALARMVERHALTEN",
         .defaultValue = 242,
         .entriesWhen = alarmSelectionEntries},
     {.name = u"pressure_unit_edit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .label = u"SELECT PRESS.UNIT|049DRUCKEINHEIT",
         .defaultValue = 237,
         .entries = kPressureUnits,
         .postEdit = u"post_edit_pressure_unit_edit",
         .postRead = u"post_read_pressure_unit_edit"},
     {.name = u"diagnostic_code",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDynamic | kDiagnostic,
         .handling = Handling::Read,
         .label = u"DIAGNOSTIC CODE|049DIAGNOSECODE",
         .display = u"4d",
         .edit = u"%G"},
     {.name = u"last_diagnostic",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDynamic | kDiagnostic,
         .handling = Handling::ReadWrite,
         .label = u"LAST DIAGNOSTIC|049LETZTE DIAGNOSE",
         .display = u"4d",
         .edit = u"%G"},
     {.name = u"instr_and_softw_no",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"INSTR.&SOFTW.NO|049GERAETE&SOFTW.NR.",
         .display = u"4d",
         .edit = u"%G",
         .postRead = u"postread_instr_and_softw_no"},
     {.name = u"sensor_pressure_min",
         .type = kFloat,
         .classes = kClass0 | kDynamic,
         .handling = Handling::ReadWrite,
         .label = u"PEAK HOLD P MIN|049SCHLEPPZEIGER P MIN",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"sensor_pressure_max",
         .type = kFloat,
         .classes = kClass0 | kDynamic,
         .handling = Handling::ReadWrite,
         .label = u"PEAK HOLD P MAX|049SCHLEPPZEIGER P MAX",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"int_count_high",
         .type = kUnsignedInteger,
         .size = 1,
         .classes = kClass0 | kDynamic,
         .handling = Handling::ReadWrite,
         .label = u"INT. COUNTER HIGH|049INT. ZAEHLER HOCH",
         .display = u"3d",
         .edit = u"%G"},
     {.name = u"temperature_value",
         .type = kFloat,
         .classes = kClass0 | kDynamic,
         .handling = Handling::Read,
         .label = u"SENSOR TEMPERAT.|049SENSORTEMPERATUR",
         .display = u"6.1f",
         .edit = u"%G"},
     {.name = u"temperature_value_min",
         .type = kFloat,
         .classes = kClass0 | kDynamic,
         .handling = Handling::ReadWrite,
         .label = u"PEAK HOLD T MIN|049SCHLEPPZEIGER T MIN",
         .display = u"6.1f",
         .edit = u"%G"},
     {.name = u"temperature_value_max",
         .type = kFloat,
         .classes = kClass0 | kDynamic,
         .handling = Handling::ReadWrite,
         .label = u"PEAK HOLD T MAX|049SCHLEPPZEIGER T MAX",
         .display = u"6.1f",
         .edit = u"%G"},
     {.name = u"default_values",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"DEFAULT VALUES|049WERKSEINSTELLUNG",
         .display = u"4d",
         .edit = u"4d",
         .rangeCount = 2,
         .ranges = {{{.min = i2(0), .max = i2(0)}, {.min = i2(2), .max = i2(9999)}}},
         .postWrite = u"method_actualize_default_values"},
     {.name = u"linearisation_mode",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"OPERATING MODE|049BETRIEBSART",
         .defaultValue = 243,
         .postEdit = u"post_edit_linearisation_mode",
         .entriesWhen = linearisationModeEntries},
     {.name = u"display_at_04",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"DISPLAY AT  4 mA|049ANZEIGE BEI  4 mA",
         .display = u".4f",
         .edit = u".4f",
         .unitWhen = displayValueUnit},
     {.name = u"display_at_20",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"DISPLAY AT 20 mA|049ANZEIGE BEI 20 mA",
         .display = u".4f",
         .edit = u".4f",
         .unitWhen = displayValueUnit},
     {.name = u"lin_units_edit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"UNIT AFTER LIN.|049EINHEIT NACH LIN.",
         .defaultValue = 253,
         .postEdit = u"post_edit_lin_units_edit",
         .postRead = u"post_read_lin_units_edit",
         .entriesWhen = linearisedUnitEntries,
         .validWhen = levelOrVolumeMode},
     {.name = u"density_factor",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"DENSITY FACTOR|049DICHTEFAKTOR",
         .display = u".4f",
         .edit = u".4f",
         .validWhen = levelOrVolumeMode},
     {.name = u"creep_flow_supppress",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"CREEP FLOW SUPPR.|049SCHLEICHMENGENUNT.",
         .display = u".4f",
         .edit = u".4f",
         .ranges = {{{.min = i2(0)}}},
         .neverValid = true},
     {.name = u"damped_pressure",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"UNBIASED PRESSURE|049DRUCK OHNE LAGEKORR.",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"bias_damped_pressure",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"BIASED PRESSURE|049DRUCK MIT LAGEKORR.",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"security_locking",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"SECURITY LOCKING|049VERRIEGELUNG",
         .display = u"4d",
         .edit = u"4d",
         .rangeCount = 2,
         .ranges = {{{.min = i2(0), .max = i2(kHighestUnlockCode)},
                     {.min = i2(kPermanentLock), .max = i2(kPermanentLock)}}},
         .preEdit = u"preedit_security_locking",
         .postEdit = u"postedit_security_locking",
         .writableWhen = securityLockingWritable},
     {.name = u"output_current",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"CURRENT|049STROM",
         .display = u"5.2f",
         .edit = u"%G",
         .unit = u"mA"},
     {.name = u"switch_sim",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SIM. CURRENT|049SIM. STROM",
         .defaultValue = 1,
         .entries = kOffOnEntries},
     {.name = u"simulation_current",
         .type = kFloat,
         .classes = kClass11,
         .handling = Handling::ReadWrite,
         .label = u"SIM. CURRENT|049SIM. STROM",
         .display = u"5.2f",
         .edit = u"5.2f",
         .ranges = {{{.min = r8(3.6), .max = r8(22.5)}}}},
     {.name = u"current_low_limit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"MIN. CURRENT 4mA|049MIN. STROM 4mA",
         .defaultValue = 1,
         .entries = kOffOnEntries},
     {.name = u"low_sensor_cal",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"LOW SENSOR TRIM|049SENSORABGL. UNTEN",
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"high_sensor_cal",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"HIGH SENSOR TRIM|049SENSORABGL. OBEN",
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"sensor_lower_limit",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"LOW SENSOR LIMIT|049SENSORGRENZE UNTEN",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"sensor_upper_limit",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"HIGH SENSOR LIMIT|049SENSORGRENZE OBEN",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"sensor_pressure",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"SENSOR PRESSURE|049SENSORDRUCK",
         .display = u".4f",
         .edit = u"%G"},
     {.name = u"temperature_units_edit",
         .type = kEnumerated,
         .size = 1,
         .classes = kClass0,
         .handling = Handling::ReadWrite,
         .label = u"TEMPERATURE UNIT|049TEMPERATUREINHEIT",
         .defaultValue = 35,
         .entries = kTemperatureUnits},
     {.name = u"user_text",
         .type = kPackedAscii,
         .size = 8,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SET USER TEXT|049ANWENDERTEXT"},
     {.name = u"serial_number",
         .type = kUnsignedInteger,
         .size = 3,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"HART SERIALNUMBER|049HART SERIENNUMMER",
         .display = u"8d",
         .edit = u"%G"},
     {.name = u"sensor_serial_number_matrix",
         .type = kUnsignedInteger,
         .size = 4,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"SERIAL-NO. SENS.|049SERIEN-NR. SENS.",
         .display = u"10u",
         .edit = u"%G"},
     {.name = u"process_connection_p",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"PROCESS CONN. P+|049PROZESSANSCHL. P+",
         .defaultValue = 253,
         .entries = kProcessConnectionEntries},
     {.name = u"process_connection_m",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"PROCESS CONN. P-|049PROZESSANSCHL. P-",
         .defaultValue = 253,
         .entries = kProcessConnectionEntries},
     {.name = u"gasket",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"GASKET|049DICHTUNG",
         .defaultValue = 253,
         .entries = kGasketEntries},
     {.name = u"process_diaphragma",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"PROCESS DIAPHRAM.|049PROZESSMEMBRANE",
         .defaultValue = 253,
         .entries = kProcessDiaphragmaEntries},
     {.name = u"fill_liquit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"FILL LIQUID|049FUELLFLUESSIGKEIT",
         .defaultValue = 253,
         .entries = kFillLiquitEntries},
     {.name = u"variable_array_index",
         .type = kIndex,
         .size = 1,
         .classes = kLocal,
         .label = u"",
         .indexes = u"variable_array_val"},
     {.name = u"format_table_index",
         .type = kIndex,
         .size = 1,
         .classes = kLocal,
         .label = u"",
         .indexes = u"format_table"},
     {.name = u"linearization_edit_mode",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"LINEARIZATION|049LINEARISIERUNG",
         .defaultValue = 4,
         .entriesWhen = linearizationEditModeEntries},
     {.name = u"xy_table_index",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"LINE NO.|049ZEILEN-NR.",
         .defaultValue = 21,
         .entries = kXyTableIndexEntries,
         .postEdit = u"post_edit_37",
         .validWhen = manualCurveMode},
     {.name = u"xy_table_X",
         .type = kFloat,
         .handling = Handling::Read,
         .label = u"INPUT LEVEL|049EINGABE FUELLSTAND",
         .display = u"6.4f",
         .edit = u"6.4f",
         .ranges = {{{.min = i2(-10000), .max = i2(10000)}}},
         .postEdit = u"post_edit_38",
         .classesWhen = xyTableXClasses,
         .writableWhen = xyTableXWritable,
         .validWhen = manualCurveMode},
     {.name = u"xy_table_Y",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"INPUT VOLUME|049EINGABE VOLUMEN",
         .display = u"6.4f",
         .edit = u"6.4f",
         .ranges = {{{.min = i2(-10000), .max = i2(10000)}}},
         .postEdit = u"post_edit_39",
         .writableWhen = xyTableYWritable,
         .validWhen = manualCurveMode},
     {.name = u"totalizer_value",
         .type = kFloat,
         .classes = kDynamic,
         .handling = Handling::Read,
         .label = u"COUNTER|049ZAEHLER",
         .display = u"7.0f",
         .edit = u"%G"},
     {.name = u"tot_display_select",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"DISPLAY SELECTOR|049ANZEIGEAUSWAHL",
         .defaultValue = 1,
         .entries = kTotDisplaySelectEntries},
     {.name = u"totalizer_mode",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"TOTALIZER OP.MODE|049ZAEHLER BETR.ART",
         .defaultValue = 3,
         .entries = kTotalizerModeEntries},
     {.name = u"tot_conversion_fact",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"CONVERSION FACTOR|049UMRECHNUNGSFAKTOR",
         .display = u".8f",
         .edit = u".8f",
         .ranges = {{{.min = i2(0)}}}},
     {.name = u"totalizer_unit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"COUNTER UNIT|049ZAEHLEREINHEIT",
         .defaultValue = 253,
         .entries = kVolumeUnits},
     {.name = u"totalizer_unit_edit",
         .type = kEnumerated,
         .size = 1,
         .classes = kDevice,
         .label = u"COUNTER UNIT|049ZAEHLEREINHEIT",
         .defaultValue = 253,
         .entries = kVolumeUnits},
     {.name = u"max_alarm_current",
         .type = kFloat,
         .classes = kClass11,
         .handling = Handling::ReadWrite,
         .label = u"MAX. ALARMCURRENT|049MAX. ALARMSTROM",
         .display = u"5.2f",
         .edit = u"5.2f",
         .ranges = {{{.min = i2(21), .max = r8(22.5)}}}},
     {.name = u"zero_correction",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"ZERO CORRECTION|049NULLPUNKTKORREKTUR",
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"zero_correction_value",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::Read,
         .label = u"ZERO CORR. VALUE|049NULLPKT.KORR.WERT",
         .display = u".4f",
         .edit = u".4f"},

     // Host-internal settings, backups and diagnostic copies.
        {.name = u"__QMX__PatchRev",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .handling = Handling::Read,
         .label = u"Patch Rev.",
         .defaultValue = 0,
         .entries = kPatchRevEntries},
     {.name = u"sync_units_edit",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kLocal,
         .display = u"%G",
         .edit = u"%G"},
     {.name = u"instr_and_softw_no_ENUM",
         .type = kEnumerated,
         .size = 2,
         .classes = kLocal,
         .handling = Handling::Read,
         .label = u"INSTR.&SOFTW.NO|049GERAETE&SOFTW.NR.",
         .defaultValue = 13143,
         .writableWhen = firmwareVersionWritable,
         .entriesWhen = firmwareVersionEntries},
     {.name = u"security_locking_BACKUP",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kLocal,
         .display = u"%G",
         .edit = u"%G"},
     {.name = u"display_at_04_BACKUP",
         .type = kFloat,
         .classes = kLocal,
         .display = u".4f",
         .edit = u".4f"},
     {.name = u"__QMX__abort_process",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .label = u"abort",
         .defaultValue = 2,
         .entries = kAbortProcessEntries},
     {.name = u"instr_and_softw_no_DIAGNOSTIC",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"INSTR.&SOFTW.NO|049GERAETE&SOFTW.NR.",
         .display = u"4d",
         .edit = u"%G"},
     {.name = u"security_locking_DIAGNOSTIC",
         .type = kUnsignedInteger,
         .size = 2,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"SECURITY LOCKING|049VERRIEGELUNG",
         .display = u"4d",
         .edit = u"4d",
         .rangeCount = 2,
         .ranges = {{{.min = i2(0), .max = i2(kHighestUnlockCode)},
                     {.min = i2(kPermanentLock), .max = i2(kPermanentLock)}}}},
     {.name = u"display_at_04_OFFLINE",
         .type = kFloat,
         .classes = kDevice,
         .handling = Handling::ReadWrite,
         .label = u"DISPLAY AT  4 mA|049ANZEIGE BEI  4 mA",
         .display = u".4f",
         .edit = u".4f",
         .preEdit = u"pre_edit_display_at_04_OFFLINE",
         .postEdit = u"post_edit_display_at_04_OFFLINE",
         .unitWhen = displayValueUnit},
     {.name = u"__QMX__DynAvailTime",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .label = u"Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
         .help = u"timer interval for refresh of dynamic parameters|de|Zeitintervall für die "
                 u"Aktualisierung dynamischer Parameter",
         .defaultValue = 60,
         .entries = kDynAvailTimeEntries},
     {.name = u"__QMX__StaticAvailTime",
         .type = kEnumerated,
         .size = 2,
         .classes = kLocal,
         .label = u"Static Parameter Refresh|de|Aktualisierung statischer Parameter",
         .help = u"timer interval for refresh of static parameters|de|Zeitintervall für die "
                 u"Aktualisierung statischer Parameter",
         .defaultValue = 3600,
         .entries = kStaticAvailTimeEntries},
     {.name = u"__QMX__RefreshOnConnect",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .label = u"Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
         .help = u"Sets the behavior for the connect.\r\n"
                 u"If refresh is switched off, data that was loaded from the device in a previous "
                 u"session is not loaded from the device again. Update of the data is then "
                 u"dependend only from the refresh intervalls.\r\n"
                 u"If refresh is switched on, all data will be loaded from the device."
                 u"|de|Legt das Verhalten während eines Verbindungsaufbaus fest.\r\n"
                 u"Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten "
                 u"weiter verwendet. Die Aktualiserung der Daten ist dann abhängig von der "
                 u"Einstellung der Aktualisierungsintervalle.\r\n"
                 u"Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom "
                 u"Gerät neu geladen.",
         .defaultValue = 1,
         .entries = kRefreshOnConnectEntries},
     {.name = u"__QMX__InterfaceVersion",
         .type = kEnumerated,
         .size = 1,
         .classes = kLocal,
         .label = u"Interface Version",
         .defaultValue = 252,
         .entries = kInterfaceVersionEntries},
     }
};
#pragma GCC diagnostic pop

} // namespace dd::variables
