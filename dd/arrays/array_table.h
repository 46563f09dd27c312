// The device's item arrays and collections as tables: each array with its elements, each
// collection with its members, in the order they are added to the host.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "dd/common/parameters.h"
#include "host/host.h"

namespace dd::arrays {

// One element: its index, the item it designates, and its texts (empty where none is given).
struct Element {
    // The general form: the index is given directly, and the kind defaults to a variable, as
    // format_table uses it. dynamic_variables passes the collection kind because its elements name
    // collections.
    constexpr Element(std::int16_t elementIndex, std::u16string_view designated,
                      host::ItemKind designatedKind = host::kVariableKind,
                      std::u16string_view elementDescription = {},
                      std::u16string_view elementHelp = {})
        : index(elementIndex), target(designated), kind(designatedKind),
          description(elementDescription), help(elementHelp) {}
    // An element of the index table: a parameter and the variable with its value or unit.
    constexpr Element(Parameter parameter, std::u16string_view designated)
        : Element(number(parameter), designated) {}
    // The key that elements are found by at run time. arrays.cpp rejects an index that occurs
    // twice in one array, and for parameter rows the index is number(parameter).
    std::int16_t index;
    // The name of the designated item; fillArray turns it and kind into a host reference when the
    // array is computed.
    std::u16string_view target;
    // Must match what target names: dynamic_variables points at var_collection_level_1 and
    // temperature, so its elements carry the collection kind.
    host::ItemKind kind;
    // Handed to the host exactly as written, separators included; an empty view is still put, as
    // an empty text.
    std::u16string_view description;
    // Handed over the same way as description; most rows leave it empty.
    std::u16string_view help;
};

// One item array with its elements in the order they are added; the host keeps that order.
struct ArrayRow {
    // The name registered with the host and looked up by arrayNamed and by the run-time name
    // index, so it must be unique among the arrays.
    std::u16string_view name;
    // Added to the host in this order. The value and unit tables list the same numbers in
    // different orders, which is allowed because lookup is by index.
    std::initializer_list<Element> elements;
};

// One member: its name (the key references use, case-sensitive), the variable it designates,
// and its texts.
struct Member {
    // Unique only within one collection: DIGITAL_UNITS and DIGITAL_VALUE occur in both
    // var_collection_level_1 and temperature.
    std::u16string_view name;
    // Always made into a variable reference by fillCollection, so a member cannot designate a
    // collection. Two members may name the same variable, as SENSOR_UNITS and RANGE_UNITS both
    // name pressure_unit.
    std::u16string_view target;
    // Handed to the host unchanged, like an element's texts.
    std::u16string_view description;
    // Sometimes holds the name of another item instead of text, as in the temperature collection;
    // it is passed on as given either way.
    std::u16string_view help;
};

// One item collection: its name, an optional label and its members in the order they are added.
struct CollectionRow {
    // Also the target name that dynamic_variables elements use, so renaming a collection here
    // breaks those elements.
    std::u16string_view name;
    // When nullopt, fillCollection skips put_Label and the host keeps its own label, as for
    // DTMData. An engaged empty view would still set an empty label.
    std::optional<std::u16string_view> label;
    // Added to the host in this order, each member after a fresh member list replaces the old one.
    std::initializer_list<Member> members;
};

using P = Parameter;

// Five arrays, registered in this order by RegisterArrays. variable_array_val and
// variable_array_unit must hold the same parameter numbers, each once, and variable_array_val
// exactly 50 of them; arrays.cpp checks both at compile time. In the unit table, nul_unit marks a
// parameter without a unit: P::gasket maps to gasket in the value table and to nul_unit in the
// unit table.
inline constexpr std::array<ArrayRow, 5> kArrays{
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
         {{P::zero_correction_value, u"zero_correction_value"},
          {P::zero_correction, u"zero_correction"},
          {P::max_alarm_current, u"max_alarm_current"},
          {P::totalizer_unit_edit, u"totalizer_unit_edit"},
          {P::tot_conversion_fact, u"tot_conversion_fact"},
          {P::totalizer_mode, u"totalizer_mode"},
          {P::tot_display_select, u"tot_display_select"},
          {P::totalizer_value, u"totalizer_value"},
          {P::security_locking, u"security_locking"},
          {P::bias_damped_pressure, u"bias_damped_pressure"},
          {P::damped_pressure, u"damped_pressure"},
          {P::xy_table_Y, u"xy_table_Y"},
          {P::xy_table_X, u"xy_table_X"},
          {P::xy_table_index, u"xy_table_index"},
          {P::linearization_edit_mode, u"linearization_edit_mode"},
          {P::lower_range_value, u"lower_range_value"},
          {P::upper_range_value, u"upper_range_value"},
          {P::bias_pressure, u"bias_pressure"},
          {P::alarm_selection_code_1, u"alarm_selection_code_1"},
          {P::pressure_unit_edit, u"pressure_unit_edit"},
          {P::diagnostic_code, u"diagnostic_code"},
          {P::last_diagnostic, u"last_diagnostic"},
          {P::instr_and_softw_no, u"instr_and_softw_no"},
          {P::sensor_pressure_min, u"sensor_pressure_min"},
          {P::sensor_pressure_max, u"sensor_pressure_max"},
          {P::int_count_high, u"int_count_high"},
          {P::temperature_value_min, u"temperature_value_min"},
          {P::temperature_value_max, u"temperature_value_max"},
          {P::default_values, u"default_values"},
          {P::linearisation_mode, u"linearisation_mode"},
          {P::display_at_04, u"display_at_04"},
          {P::display_at_20, u"display_at_20"},
          {P::lin_units_edit, u"lin_units_edit"},
          {P::density_factor, u"density_factor"},
          {P::creep_flow_supppress, u"creep_flow_supppress"},
          {P::switch_sim, u"switch_sim"},
          {P::simulation_current, u"simulation_current"},
          {P::current_low_limit, u"current_low_limit"},
          {P::low_sensor_cal, u"low_sensor_cal"},
          {P::high_sensor_cal, u"high_sensor_cal"},
          {P::sensor_pressure, u"sensor_pressure"},
          {P::temperature_units_edit, u"temperature_units_edit"},
          {P::user_text, u"user_text"},
          {P::serial_number, u"serial_number"},
          {P::sensor_serial_number_matrix, u"sensor_serial_number_matrix"},
          {P::process_connection_p, u"process_connection_p"},
          {P::process_connection_m, u"process_connection_m"},
          {P::gasket, u"gasket"},
          {P::process_diaphragma, u"process_diaphragma"},
          {P::fill_liquit, u"fill_liquit"}}},
     // The variable holding each parameter's unit (nul_unit where it has none), same numbers.
        {u"variable_array_unit",
         {{P::display_at_20, u"lin_units_edit"},
          {P::display_at_04, u"lin_units_edit"},
          {P::zero_correction_value, u"pressure_unit"},
          {P::zero_correction, u"pressure_unit"},
          {P::max_alarm_current, u"current_unit"},
          {P::totalizer_unit_edit, u"nul_unit"},
          {P::tot_conversion_fact, u"nul_unit"},
          {P::totalizer_mode, u"nul_unit"},
          {P::tot_display_select, u"nul_unit"},
          {P::totalizer_value, u"totalizer_unit"},
          {P::security_locking, u"nul_unit"},
          {P::bias_damped_pressure, u"pressure_unit"},
          {P::damped_pressure, u"pressure_unit"},
          {P::xy_table_Y, u"percent_unit"},
          {P::xy_table_X, u"percent_unit"},
          {P::xy_table_index, u"nul_unit"},
          {P::linearization_edit_mode, u"nul_unit"},
          {P::lower_range_value, u"pressure_unit"},
          {P::upper_range_value, u"pressure_unit"},
          {P::bias_pressure, u"pressure_unit"},
          {P::alarm_selection_code_1, u"nul_unit"},
          {P::pressure_unit_edit, u"nul_unit"},
          {P::diagnostic_code, u"nul_unit"},
          {P::last_diagnostic, u"nul_unit"},
          {P::instr_and_softw_no, u"nul_unit"},
          {P::sensor_pressure_min, u"pressure_unit"},
          {P::sensor_pressure_max, u"pressure_unit"},
          {P::int_count_high, u"nul_unit"},
          {P::temperature_value_min, u"temperature_units"},
          {P::temperature_value_max, u"temperature_units"},
          {P::default_values, u"nul_unit"},
          {P::linearisation_mode, u"linearisation_mode"},
          {P::lin_units_edit, u"nul_unit"},
          {P::density_factor, u"nul_unit"},
          {P::creep_flow_supppress, u"percent_unit"},
          {P::switch_sim, u"nul_unit"},
          {P::simulation_current, u"current_unit"},
          {P::current_low_limit, u"nul_unit"},
          {P::low_sensor_cal, u"pressure_unit"},
          {P::high_sensor_cal, u"pressure_unit"},
          {P::sensor_pressure, u"pressure_unit"},
          {P::temperature_units_edit, u"nul_unit"},
          {P::user_text, u"nul_unit"},
          {P::serial_number, u"nul_unit"},
          {P::sensor_serial_number_matrix, u"nul_unit"},
          {P::process_connection_p, u"nul_unit"},
          {P::process_connection_m, u"nul_unit"},
          {P::gasket, u"nul_unit"},
          {P::process_diaphragma, u"nul_unit"},
          {P::fill_liquit, u"nul_unit"}}},
     {u"format_table", {{0, u"format"}}},
     }
};

// Three collections, registered in this order. The first two are the targets of elements 1 and 2
// of dynamic_variables. DTMData has no label and only the tag and polling address members.
inline constexpr std::array<CollectionRow, 3> kCollections{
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

// The array of that name; a name no array has does not compile.
consteval const ArrayRow& arrayNamed(std::u16string_view name) {
    // Linear search by exact name that returns a reference into kArrays itself, so the element
    // lists it yields are those of the live table.
    for (const ArrayRow& row : kArrays) {
        if (row.name == name) {
            return row;
        }
    }
    // Being consteval, the function turns this throw into a compile error at the call, so it is
    // never reached at run time.
    throw "no item array of that name";
}

// Whether the index table holds the parameter. Commands 144 and 145 carry a parameter's value
// through variable_array_val and its unit through variable_array_unit, by the same number.
consteval bool isIndexed(Parameter parameter) {
    // A parameter counts only if both tables hold its number; each table is searched on its own.
    for (const std::u16string_view table : {u"variable_array_val", u"variable_array_unit"}) {
        // Reset for each table, so a match in the value table cannot count for the unit table.
        bool found = false;
        for (const Element& e : arrayNamed(table).elements) {
            // Scans the whole list without stopping; once set, the flag stays true through the
            // remaining elements.
            found = found || e.index == number(parameter);
        }
        // Missing from either table is enough: Parameter{7} is in neither, so it returns false
        // here after the value table.
        if (!found) {
            return false;
        }
    }
    // Reached only when both searches found the number, as for P::gasket.
    return true;
}

// A parameter that a method may put in variable_array_index: one the index table holds. A
// parameter it does not hold does not compile ("not an element of the index table").
class IndexedParameter {
  public:
    // NOLINTNEXTLINE(google-explicit-constructor): rows and calls name the parameter alone.
    consteval IndexedParameter(Parameter parameter) : parameter_(parameter) {
        // The throw in a consteval constructor makes the construction fail to compile, so every
        // IndexedParameter that exists holds a parameter found in both tables.
        if (!isIndexed(parameter)) {
            throw "not an element of the index table";
        }
    }
    // Gives the raw parameter number, the value to put into variable_array_index.
    [[nodiscard]] constexpr std::int16_t number() const { return dd::number(parameter_); }

  private:
    // Checked at construction and never changed afterwards.
    Parameter parameter_;
};

} // namespace dd::arrays
