#include "sim/definitions.h"

#include <limits>
#include <stdexcept>

#include "substitute/host.h"
#include "substitute/live_link.h"

namespace sim {

namespace {

constexpr std::uint8_t kReadDisplayFormat = 142;
constexpr std::uint8_t kReadUnitParameter = 144;
constexpr std::uint8_t kWriteUnitParameter = 145;
constexpr std::int32_t kWriteHandling = 0;

std::u16string refName(const host::Ref<host::ItemRef>& ref) {
    auto* r = dynamic_cast<substitute::ItemRef*>(ref.get());
    return r != nullptr ? std::u16string(r->name) : std::u16string();
}

VariableInfo describe(substitute::Host& host, const std::u16string& name) {
    VariableInfo info;
    info.name = host::toUtf8(name);
    auto* v = dynamic_cast<substitute::Variable*>(host.computed(host::kVariableKind, name).get());
    auto* type = v != nullptr ? dynamic_cast<substitute::VariableType*>(v->type.get()) : nullptr;
    if (type == nullptr) {
        return info;
    }
    info.encoding = hart::encodingOfType(type->typeCode.value_or(-1));
    info.size = static_cast<std::uint8_t>(type->size.value_or(4));
    for (const auto& [range, low] : type->minValue) {
        const auto high = type->maxValue.find(range);
        info.ranges.emplace_back(low.number(), high != type->maxValue.end()
                                                   ? high->second.number()
                                                   : std::numeric_limits<double>::infinity());
    }
    for (const auto& [range, high] : type->maxValue) {
        if (!type->minValue.contains(range)) {
            info.ranges.emplace_back(-std::numeric_limits<double>::infinity(), high.number());
        }
    }
    for (const auto& item : type->items) {
        info.enumeration.push_back(item.first);
    }
    const auto writable = v->handling.find(kWriteHandling);
    // A definition that sets no handling leaves the language's default: read and write.
    info.writable = v->handling.empty() || (writable != v->handling.end() && writable->second);
    const host::Variant initial = host.value(name);
    info.initial = initial.holds<std::u16string>()
                       ? hart::Value::ofText(host::toUtf8(initial.as<std::u16string>()))
                       : hart::Value::of(initial.number());
    return info;
}

// The elements of an item array: index and the name of the variable it designates.
std::map<std::int16_t, std::u16string> elementsOf(substitute::Host& host,
                                                  const std::u16string& array) {
    std::map<std::int16_t, std::u16string> out;
    auto* a =
        dynamic_cast<substitute::ItemArray*>(host.computed(host::kItemArrayKind, array).get());
    auto* list =
        a != nullptr ? dynamic_cast<substitute::ArrayElementList*>(a->elements.get()) : nullptr;
    for (const auto& e : list != nullptr ? list->items : decltype(list->items){}) {
        if (auto* element = dynamic_cast<substitute::ArrayElement*>(e.get())) {
            out.emplace(element->index, refName(element->ref));
        }
    }
    return out;
}

} // namespace

bool Definitions::isIndexed(std::uint8_t command) {
    return command == kReadDisplayFormat || command == kReadUnitParameter ||
           command == kWriteUnitParameter;
}

std::optional<std::uint16_t> Definitions::number(std::string_view name) const {
    const auto it = numbers_.find(name);
    if (it == numbers_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::uint16_t Definitions::require(std::string_view name) const {
    if (const auto n = number(name)) {
        return *n;
    }
    throw std::out_of_range("the device has no variable " + std::string(name));
}

const KnownCommand* Definitions::known(std::uint8_t command,
                                       std::optional<std::uint8_t> index) const {
    if (isIndexed(command)) {
        const auto it = indexed.find({command, index.value_or(0)});
        return index && it != indexed.end() ? &it->second : nullptr;
    }
    const auto it = commands.find(command);
    return it != commands.end() ? &it->second : nullptr;
}

const hart::CommandLayout* Definitions::layout(std::uint8_t command,
                                               std::optional<std::uint8_t> index) const {
    const KnownCommand* k = known(command, index);
    return k != nullptr ? &k->layout : nullptr;
}

std::shared_ptr<const Definitions> Definitions::fromComponent() {
    auto defs = std::make_shared<Definitions>();
    substitute::Host host;
    host.load();
    const substitute::VariableNumbers numbers(host);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        defs->variables.push_back(describe(host, numbers.name(static_cast<std::uint16_t>(i))));
        defs->numbers_.emplace(defs->variables.back().name, static_cast<std::uint16_t>(i));
    }
    const auto values = elementsOf(host, u"variable_array_val");
    const auto units = elementsOf(host, u"variable_array_unit");
    for (const auto& [index, name] : values) {
        Parameter p;
        p.value = numbers.number(name).value_or(hart::kNoVariable);
        if (const auto unit = units.find(index); unit != units.end()) {
            p.unit = numbers.number(unit->second).value_or(hart::kNoVariable);
        }
        defs->parameters.emplace(static_cast<std::uint8_t>(index), p);
    }
    for (const auto& name : host.names(host::kCommandKind)) {
        auto* command =
            dynamic_cast<substitute::Command*>(host.computed(host::kCommandKind, name).get());
        if (command == nullptr || !command->number) {
            continue;
        }
        const auto number = static_cast<std::uint8_t>(*command->number);
        auto* codes = dynamic_cast<substitute::ResponseCodeList*>(command->responseCodes.get());
        for (const auto& c : codes != nullptr ? codes->items : decltype(codes->items){}) {
            defs->responseCodes[number].insert(
                static_cast<std::uint8_t>(static_cast<substitute::ResponseCode*>(c.get())->value));
        }
        if (!isIndexed(number)) {
            defs->commands.emplace(number, substitute::computeLayout(host, name, numbers));
            continue;
        }
        const auto keys = number == kReadDisplayFormat ? elementsOf(host, u"format_table") : values;
        const std::u16string indexVariable =
            number == kReadDisplayFormat ? u"format_table_index" : u"variable_array_index";
        for (const auto& key : keys) {
            host.setValue(indexVariable, std::int32_t{key.first});
            defs->indexed.emplace(std::pair{number, static_cast<std::uint8_t>(key.first)},
                                  substitute::computeLayout(host, name, numbers));
        }
    }
    return defs;
}

} // namespace sim
