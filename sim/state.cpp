// Saving and loading the simulated transmitter's state as JSON: every variable by name, the
// applied process and the device's own flags.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/device.h"

namespace sim {

namespace {

// Shape names in the order of the Process::Shape enumerators: save indexes this array by the
// enumerator and load turns the found position back into one, so both orders must stay the same.
constexpr std::string_view kShapes[] = {"constant", "ramp", "sine"};

} // namespace

// Variables are written by definition name in variable-number order, which ordered_json keeps;
// text becomes a JSON string and every other value its number. The fixed current is written as
// null when none is set, and the text is indented by two spaces.
std::string Device::save() const {
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const hart::Value v = values_.get(i);
        variables[defs_->variables[i].name] = v.isText
                                                  ? nlohmann::ordered_json(std::string(v.text()))
                                                  : nlohmann::ordered_json(v.number);
    }
    nlohmann::ordered_json doc;
    doc["variables"] = variables;
    doc["process"] = {
        {"shape",       kShapes[static_cast<int>(process.shape)]},
        {"pressure",    process.pressure                        },
        {"amplitude",   process.amplitude                       },
        {"period",      process.period                          },
        {"temperature", process.temperature                     }
    };
    doc["configurationChanged"] = configChanged_;
    doc["fixedCurrent"] = fixedCurrent_ ? nlohmann::ordered_json(*fixedCurrent_) : nullptr;
    return doc.dump(2);
}

void Device::load(std::string_view text) {
    // Everything is read and checked first, so that a bad file changes nothing.
    hart::VariableValues values = values_;
    Process p = process;
    bool changed = configChanged_;
    // Starts empty rather than from fixedCurrent_: a file without fixedCurrent, or with null
    // there, releases a fixed loop current, while other missing fields keep the present values.
    std::optional<double> fixed;
    try {
        const auto doc = nlohmann::json::parse(text);
        // The variables object is required; a missing one throws from at() and is reported as not
        // a state. Variables the file leaves out keep their present values, and an unknown name
        // refuses the whole file.
        for (const auto& [name, value] : doc.at("variables").items()) {
            const auto n = defs_->number(name);
            if (!n) {
                throw std::runtime_error("no variable named " + name);
            }
            values.set(*n, value.is_string() ? hart::Value::ofText(value.get<std::string>())
                                             : hart::Value::of(value.get<double>()));
        }
        if (doc.contains("process")) {
            const auto& pr = doc["process"];
            // A process without a shape counts as constant; each missing field keeps the present
            // value of that field.
            const auto shape = pr.value("shape", std::string("constant"));
            const auto* it = std::find(std::begin(kShapes), std::end(kShapes), shape);
            if (it == std::end(kShapes)) {
                throw std::runtime_error("unknown process shape " + shape);
            }
            p.shape = static_cast<Process::Shape>(it - std::begin(kShapes));
            p.pressure = pr.value("pressure", p.pressure);
            p.amplitude = pr.value("amplitude", p.amplitude);
            p.period = pr.value("period", p.period);
            p.temperature = pr.value("temperature", p.temperature);
        }
        changed = doc.value("configurationChanged", changed);
        if (doc.contains("fixedCurrent") && !doc["fixedCurrent"].is_null()) {
            fixed = doc["fixedCurrent"].get<double>();
        }
    } catch (const nlohmann::json::exception& e) {
        // JSON errors and codec errors from setting a value both become std::runtime_error before
        // anything is committed.
        throw std::runtime_error(std::string("not a simulated device state: ") + e.what());
    } catch (const hart::CodecError& e) {
        throw std::runtime_error(std::string("not a simulated device state: ") + e.what());
    }
    values_ = std::move(values);
    process = p;
    configChanged_ = changed;
    fixedCurrent_ = fixed;
    started_ = false;
}

} // namespace sim
