// What the simulated transmitter knows of itself, taken once from the component's own
// definitions: every variable with its encoding, ranges and enumeration, every command's
// layout (for the indexed commands one layout per parameter number), the parameter table and
// the response codes each command defines. Shared read-only by any number of devices.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hart/codec.h"
#include "hart/plan.h"

namespace sim {

struct VariableInfo {
    std::string name;
    hart::Encoding encoding = hart::Encoding::Unresolved;
    std::uint8_t size = 0;
    // Value ranges from the definition (min, max); empty: unbounded.
    std::vector<std::pair<double, double>> ranges;
    // Enumeration values; empty for other types.
    std::vector<std::int32_t> enumeration;
    bool writable = false;
    hart::Value initial; // the definition's default
};

struct Parameter {
    std::uint16_t value = hart::kNoVariable;
    std::uint16_t unit = hart::kNoVariable;
};

// A command's layout, and the transaction the device answers with compiled once.
struct KnownCommand {
    explicit KnownCommand(const hart::CommandLayout& l) : layout(l), answer(l.standard()) {}
    hart::CommandLayout layout;
    hart::TransactionPlan answer;
};

class Definitions {
  public:
    // Loads the component into a substitute host and reads everything the device needs.
    static std::shared_ptr<const Definitions> fromComponent();

    std::vector<VariableInfo> variables;
    [[nodiscard]] std::optional<std::uint16_t> number(std::string_view name) const;
    // Throws std::out_of_range naming the variable when the component has none of that name.
    [[nodiscard]] std::uint16_t require(std::string_view name) const;

    // Commands whose layout does not follow an index.
    std::map<std::uint8_t, KnownCommand> commands;
    // 142, 144 and 145 per index value.
    std::map<std::pair<std::uint8_t, std::uint8_t>, KnownCommand> indexed;
    // The parameter index table of commands 144 and 145.
    std::map<std::uint8_t, Parameter> parameters;
    // Response codes each command defines.
    std::map<std::uint8_t, std::set<std::uint8_t>> responseCodes;

    // The layout to answer `command` with, for the index in the request where it has one.
    [[nodiscard]] const hart::CommandLayout* layout(std::uint8_t command,
                                                    std::optional<std::uint8_t> index) const;
    // The same with its compiled answer, or nullptr.
    [[nodiscard]] const KnownCommand* known(std::uint8_t command,
                                            std::optional<std::uint8_t> index) const;
    [[nodiscard]] static bool isIndexed(std::uint8_t command);

  private:
    std::map<std::string, std::uint16_t, std::less<>> numbers_;
};

} // namespace sim
