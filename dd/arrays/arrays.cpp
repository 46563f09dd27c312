#include "dd/arrays/arrays.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "dd/common/name_index.h"
#include "dd/common/registration.h"

namespace dd::arrays {

namespace {

// One element: its index, the item it designates, and its texts (empty where none is given).
struct Element {
    constexpr Element(std::int16_t elementIndex, std::u16string_view designated,
                      host::ItemKind designatedKind = host::kVariableKind,
                      std::u16string_view elementDescription = {},
                      std::u16string_view elementHelp = {})
        : index(elementIndex), target(designated), kind(designatedKind),
          description(elementDescription), help(elementHelp) {}
    std::int16_t index;
    std::u16string_view target;
    host::ItemKind kind;
    std::u16string_view description;
    std::u16string_view help;
};

// One item array with its elements in the order they are added; the host keeps that order.
struct ArrayRow {
    std::u16string_view name;
    std::initializer_list<Element> elements;
};

// One member: its name (the key references use, case-sensitive), the variable it designates,
// and its texts.
struct Member {
    std::u16string_view name;
    std::u16string_view target;
    std::u16string_view description;
    std::u16string_view help;
};

struct CollectionRow {
    std::u16string_view name;
    std::optional<std::u16string_view> label;
    std::initializer_list<Member> members;
};

constexpr std::array<ArrayRow, 5> kArrays{
    {
     {u"dynamic_variables",
         {{1, u"var_collection_level_1", host::kCollectionKind, u"PV|fr|VP|de|PV|kt|.b.PV.e.",
           u"Primary Variable- Digital representation that tracks the Analog Output(if it exists) "
           u"Number 1, under normal operating modes.|fr|Variable primaire- Représentation "
           u"numérique qui, dans les modes de fonctionnement normaux, suit la sortie analogique "
           u"numéro 1 (si elle existe).|de|Hauptvariable- digitaler Meßwert der den analogen "
           u"Ausgang Nr.1 steuert (falls vorhanden), bei normaler Betriebsart.|kt|itizi hennsuu - "
           u"no-maru opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no "
           u"dezitaruhyouzidesu."},
          {2, u"temperature", host::kCollectionKind, u"SV|fr|SV|de|SV|kt|.b.SV.e.",
           u"Secondary Variable- Digital representation that tracks the Analog Output(if it "
           u"exists) "
           u"Number 2, under normal operating modes.|fr|Variable secondaire- Représentation "
           u"numérique qui, dans les modes de fonctionnement normaux, suit la sortie analogique "
           u"numéro 2 (si elle existe).|de|Zweite Variable- digitaler Meßwert der den analogen "
           u"Ausgang Nr.2 steuert (falls vorhanden), bei normaler Betriebsart.|kt|nizi hennsuu - "
           u"no-maru opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.2.e.no "
           u"dezitaruhyouzidesu."}}},
     {u"hart_var",
         {{0, u"tag", host::kVariableKind, u"Tag|fr|Référence|de|Instr.kennzeichen|kt|tagu", u""}}},
     // Parameter values by parameter number, in the order the device description adds them.
        {u"variable_array_val",
         {{150, u"zero_correction_value"},
          {149, u"zero_correction"},
          {148, u"max_alarm_current"},
          {84, u"totalizer_unit_edit"},
          {83, u"tot_conversion_fact"},
          {82, u"totalizer_mode"},
          {81, u"tot_display_select"},
          {80, u"totalizer_value"},
          {153, u"security_locking"},
          {152, u"bias_damped_pressure"},
          {151, u"damped_pressure"},
          {57, u"xy_table_Y"},
          {56, u"xy_table_X"},
          {55, u"xy_table_index"},
          {54, u"linearization_edit_mode"},
          {1, u"lower_range_value"},
          {2, u"upper_range_value"},
          {5, u"bias_pressure"},
          {8, u"alarm_selection_code_1"},
          {9, u"pressure_unit_edit"},
          {32, u"diagnostic_code"},
          {33, u"last_diagnostic"},
          {34, u"instr_and_softw_no"},
          {35, u"sensor_pressure_min"},
          {36, u"sensor_pressure_max"},
          {37, u"int_count_high"},
          {39, u"temperature_value_min"},
          {40, u"temperature_value_max"},
          {41, u"default_values"},
          {48, u"linearisation_mode"},
          {49, u"display_at_04"},
          {50, u"display_at_20"},
          {51, u"lin_units_edit"},
          {52, u"density_factor"},
          {53, u"creep_flow_supppress"},
          {113, u"switch_sim"},
          {114, u"simulation_current"},
          {115, u"current_low_limit"},
          {116, u"low_sensor_cal"},
          {117, u"high_sensor_cal"},
          {120, u"sensor_pressure"},
          {121, u"temperature_units_edit"},
          {161, u"user_text"},
          {162, u"serial_number"},
          {163, u"sensor_serial_number_matrix"},
          {164, u"process_connection_p"},
          {165, u"process_connection_m"},
          {166, u"gasket"},
          {167, u"process_diaphragma"},
          {168, u"fill_liquit"}}},
     // The variable holding each parameter's unit (nul_unit where it has none), same numbers.
        {u"variable_array_unit",
         {{50, u"lin_units_edit"}, {49, u"lin_units_edit"},     {150, u"pressure_unit"},
          {149, u"pressure_unit"}, {148, u"current_unit"},      {84, u"nul_unit"},
          {83, u"nul_unit"},       {82, u"nul_unit"},           {81, u"nul_unit"},
          {80, u"totalizer_unit"}, {153, u"nul_unit"},          {152, u"pressure_unit"},
          {151, u"pressure_unit"}, {57, u"percent_unit"},       {56, u"percent_unit"},
          {55, u"nul_unit"},       {54, u"nul_unit"},           {1, u"pressure_unit"},
          {2, u"pressure_unit"},   {5, u"pressure_unit"},       {8, u"nul_unit"},
          {9, u"nul_unit"},        {32, u"nul_unit"},           {33, u"nul_unit"},
          {34, u"nul_unit"},       {35, u"pressure_unit"},      {36, u"pressure_unit"},
          {37, u"nul_unit"},       {39, u"temperature_units"},  {40, u"temperature_units"},
          {41, u"nul_unit"},       {48, u"linearisation_mode"}, {51, u"nul_unit"},
          {52, u"nul_unit"},       {53, u"percent_unit"},       {113, u"nul_unit"},
          {114, u"current_unit"},  {115, u"nul_unit"},          {116, u"pressure_unit"},
          {117, u"pressure_unit"}, {120, u"pressure_unit"},     {121, u"nul_unit"},
          {161, u"nul_unit"},      {162, u"nul_unit"},          {163, u"nul_unit"},
          {164, u"nul_unit"},      {165, u"nul_unit"},          {166, u"nul_unit"},
          {167, u"nul_unit"},      {168, u"nul_unit"}}},
     {u"format_table", {{0, u"format"}}},
     }
};

constexpr std::array<CollectionRow, 3> kCollections{
    {
     {u"var_collection_level_1",
         u"Lvl|fr|Niveau|de|Füllstand|kt|reberu",
         {{u"DIGITAL_UNITS", u"lin_units", u"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", u""},
          {u"DIGITAL_VALUE", u"measured_parameter", u"", u""},
          {u"ANALOG_VALUE", u"output_current", u"AO|fr|AO|de|Analogausgang|kt|.b.AO.e.", u""},
          {u"PERCENT_RANGE", u"percent_range", u"%-RANGE", u""},
          {u"SENSOR_UNITS", u"pressure_unit",
           u"Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto", u""},
          {u"UPPER_SENSOR_LIMIT", u"sensor_upper_limit",
           u"USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e.", u""},
          {u"LOWER_SENSOR_LIMIT", u"sensor_lower_limit",
           u"LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e.", u""},
          {u"MINIMUM_SPAN", u"sensor_minimum_span",
           u"Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann", u""},
          {u"SENSOR_SERIAL_NUMBER", u"sensor_serial_number",
           u"Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e.", u""},
          {u"ALARM_CODE", u"alarm_selection_code_1",
           u"AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu", u""},
          {u"TRANSFER_FUNCTION", u"output_transfer_function",
           u"Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu", u""},
          {u"RANGE_UNITS", u"pressure_unit",
           u"Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni", u""},
          {u"UPPER_RANGE_VALUE", u"upper_range_value", u"URV|fr|VHE|de|Meßende|kt|.b.URV.e.", u""},
          {u"LOWER_RANGE_VALUE", u"lower_range_value", u"LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e.",
           u""},
          {u"DAMPING_VALUE", u"pressure_damping", u"Damp|fr|Amort|de|Dämpfung|kt|dannpinngu",
           u""}}},
     {u"temperature",
         u"Snsr temp|fr|Temp capt|de|Sensortemperatur|kt|sennsa- onndo",
         {{u"DIGITAL_UNITS", u"temperature_units_edit",
           u"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", u"temperature_digital_units_help"},
          {u"DIGITAL_VALUE", u"temperature_value", u"SENSOR TEMPERAT.|049SENSOR TEMPERAT.",
           u"temperature_digital_value_help"}}},
     {u"DTMData",
         std::nullopt,
         {{u"TAG", u"tag", u"", u""}, {u"ADDRESSNr", u"polling_address", u"", u""}}},
     }
};

constexpr auto kArrayIndex = indexByName(kArrays);
constexpr auto kCollectionIndex = indexByName(kCollections);

// An index occurs once per array; elements are found by index at run time.
consteval bool indicesUnique(const ArrayRow& row) {
    for (const auto* a = row.elements.begin(); a != row.elements.end(); ++a) {
        for (const auto* b = a + 1; b != row.elements.end(); ++b) {
            if (a->index == b->index) {
                return false;
            }
        }
    }
    return true;
}

// Commands reach a parameter's value and its unit through the same number, so both tables
// must hold the same numbers.
consteval bool sameIndices(const ArrayRow& a, const ArrayRow& b) {
    if (a.elements.size() != b.elements.size()) {
        return false;
    }
    for (const Element& x : a.elements) {
        bool found = false;
        for (const Element& y : b.elements) {
            found = found || x.index == y.index;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

static_assert(kArrays[2].elements.size() == 50 && kArrays[3].elements.size() == 50);
static_assert(indicesUnique(kArrays[0]) && indicesUnique(kArrays[2]) && indicesUnique(kArrays[3]));
static_assert(sameIndices(kArrays[2], kArrays[3]));

void fillArray(const ComputeCall& call, const ArrayRow& row, const host::Ref<host::Object>& obj) {
    const host::Ref<host::ItemArray> array = host::require<host::ItemArray>(obj, "Obj");
    array->putref_Elements(call.library.create<host::ArrayElementList>());
    for (const Element& e : row.elements) {
        const host::Ref<host::ArrayElement> element = call.library.create<host::ArrayElement>();
        element->put_Index(e.index);
        element->putref_Ref(newRef(call.library, e.target, e.kind));
        element->put_Description(e.description);
        element->put_Help(e.help);
        array->get_Elements()->Add(element, 0, 0);
    }
}

void fillCollection(const ComputeCall& call, const CollectionRow& row,
                    const host::Ref<host::Object>& obj) {
    const host::Ref<host::ItemCollection> collection =
        host::require<host::ItemCollection>(obj, "Obj");
    if (row.label) {
        collection->put_Label(*row.label);
    }
    collection->putref_Members(call.library.create<host::CollectionMemberList>());
    for (const Member& m : row.members) {
        const host::Ref<host::CollectionMember> member =
            call.library.create<host::CollectionMember>();
        member->put_MemberName(m.name);
        member->putref_Ref(newRef(call.library, m.target, host::kVariableKind));
        member->put_Description(m.description);
        member->put_Help(m.help);
        collection->get_Members()->Add(member);
    }
}

} // namespace

void RegisterArrays(const InitCall& call) {
    for (const ArrayRow& row : kArrays) {
        registerItem<host::ItemArray>(call, row.name, host::kItemArrayKind);
    }
}

void RegisterCollections(const InitCall& call) {
    for (const CollectionRow& row : kCollections) {
        registerItem<host::ItemCollection>(call, row.name, host::kCollectionKind);
    }
}

void ComputeArray(const ComputeCall& call, std::u16string_view name,
                  const host::Ref<host::Object>& obj) {
    if (const auto row = kArrayIndex.find(name)) {
        fillArray(call, kArrays[*row], obj);
    }
}

void ComputeCollection(const ComputeCall& call, std::u16string_view name,
                       const host::Ref<host::Object>& obj) {
    if (const auto row = kCollectionIndex.find(name)) {
        fillCollection(call, kCollections[*row], obj);
    }
}

} // namespace dd::arrays
