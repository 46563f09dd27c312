/*
 * Frames HART requests from the host's computed command definitions, sends them through a channel,
 * and decodes the replies into the host's parameter cache. VariableNumbers numbers each registered
 * variable by its position, and layoutOf turns a Command's transactions into codec items whose
 * encodings come from the variables' types. CacheValues lets the codec read and write the cache by
 * those numbers. LiveLink::send recomputes the layout on each call, refuses device-specific
 * commands for a device of another type, and captures the device identity from successful identify
 * replies. route finds the command that carries a variable and caches that answer per variable and
 * direction; read and write go through it, and write first fetches any fellow request values the
 * cache has never held.
 */
#include "substitute/live_link.h"

#include <cstdio>

#include "dd/common/device_facts.h"
#include "substitute/host.h"

namespace substitute {

namespace {

// The first two values are the index-table commands that Route uses for elements of
// variable_array_val. The other two are the operation values that route compares a Command's
// operation with, for reads and for writes respectively.
constexpr std::int16_t kReadUnitParameter = 144;
constexpr std::int16_t kWriteUnitParameter = 145;
constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kWriteOperation = 1;
// A successful reply to either of these commands fills identity_ in send.
constexpr std::uint8_t kIdentify = 0;
constexpr std::uint8_t kIdentifyByTag = 11;
// Commands a device type defines for itself; universal and common-practice commands lie below.
constexpr std::int16_t kFirstDeviceSpecific = 128;
constexpr std::int16_t kLastDeviceSpecific = 253;

// Returns an empty name when the reference is not an ItemRef.
std::u16string nameOf(const Ref<host::ItemRef>& ref) {
    auto* r = dynamic_cast<ItemRef*>(ref.get());
    return r != nullptr ? std::u16string(r->name) : std::u16string();
}

// Returns null when the computed item is not a Variable, or when its type is not a VariableType;
// callers then treat the item as unresolved.
const VariableType* typeOf(Host& host, const std::u16string& name) {
    auto* v = dynamic_cast<Variable*>(host.computed(host::kVariableKind, name).get());
    return v != nullptr ? dynamic_cast<const VariableType*>(v->type.get()) : nullptr;
}

// Produces one codec item per list entry, in list order, so item positions match the definition. A
// list that is not a DataItemList yields no items at all.
hart::ItemList itemsOf(Host& host, const Ref<host::DataItemList>& list,
                       const VariableNumbers& numbers) {
    hart::ItemList out;
    auto* items = dynamic_cast<DataItemList*>(list.get());
    if (items == nullptr) {
        return out;
    }
    for (const auto& i : items->items) {
        auto* d = dynamic_cast<DataItem*>(i.get());
        hart::Item item;
        if (d == nullptr) {
            item.encoding = hart::Encoding::Unresolved;
        } else if (d->type.value_or(1) == 0) {
            item.encoding = hart::Encoding::Constant;
            item.constant = static_cast<std::uint8_t>(d->constant.number());
        } else {
            item.mask = static_cast<std::uint8_t>(d->mask.value_or(0));
            item.isIndex = d->isIndex;
            item.isInfo = d->isInfo;
            const std::u16string name = nameOf(d->ref);
            const auto number = numbers.number(name);
            // The type is looked up only for a registered variable. An unregistered one stays
            // Unresolved and keeps no variable number or size. A type without a size defaults to 4
            // bytes.
            const VariableType* type = number ? typeOf(host, name) : nullptr;
            item.encoding = type != nullptr ? hart::encodingOfType(type->typeCode.value_or(-1))
                                            : hart::Encoding::Unresolved;
            if (item.encoding != hart::Encoding::Unresolved) {
                item.variable = *number;
                item.size = static_cast<std::uint8_t>(type->size.value_or(4));
            }
        }
        out.add(item);
    }
    return out;
}

// A by-reference variant is followed to its target. Text is passed to the codec as UTF-8 text, and
// everything else as a number.
hart::Value toValue(const host::Variant& v) {
    const host::Variant& value = v.deref();
    if (value.holds<std::u16string>()) {
        return hart::Value::ofText(host::toUtf8(value.as<std::u16string>()));
    }
    return hart::Value::of(value.number());
}

} // namespace

DeviceIdentity describedDevice() {
    DeviceIdentity id;
    id.manufacturer = dd::kManufacturerId;
    id.deviceType = dd::kDeviceType;
    id.deviceRevision = dd::kDeviceRevision;
    return id;
}

// Prints six zero-padded upper-case hex digits, so 0x0A1B2C gives "0A1B2C". A 16-byte buffer holds
// any 32-bit value, including one wider than six digits.
std::string hexDeviceId(std::uint32_t deviceId) {
    std::array<char, 16> id{};
    std::snprintf(id.data(), id.size(), "%06X", static_cast<unsigned>(deviceId));
    return id.data();
}

// A device id of 0 and an empty tag are treated as unknown and left out.
std::string describe(const DeviceIdentity& identity) {
    std::string out = "manufacturer id " + std::to_string(identity.manufacturer) +
                      ", device type " + std::to_string(identity.deviceType) +
                      ", device revision " + std::to_string(identity.deviceRevision);
    if (identity.deviceId != 0) {
        out += ", device id " + hexDeviceId(identity.deviceId);
    }
    if (!identity.tag.empty()) {
        out += ", tag \"" + host::toUtf8(identity.tag) + "\"";
    }
    return out;
}

// A variable's number is its index in host.names order. If a name repeats, emplace keeps its first
// index, while name() still returns each position's own entry. The std::less<> comparator lets
// number() search by string_view without building a std::u16string.
VariableNumbers::VariableNumbers(const Host& host) : names_(host.names(host::kVariableKind)) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        numbers_.emplace(names_[i], static_cast<std::uint16_t>(i));
    }
}

std::optional<std::uint16_t> VariableNumbers::number(std::u16string_view name) const {
    const auto it = numbers_.find(name);
    if (it == numbers_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The command number and operation default to 0. Entries that are not Transactions are skipped,
// and so is every transaction beyond hart::kMaxTransactions. A missing transaction list gives a
// layout with count 0.
hart::CommandLayout layoutOf(Host& host, const Command& command, const VariableNumbers& numbers) {
    hart::CommandLayout layout;
    layout.command = static_cast<std::uint8_t>(command.number.value_or(0));
    layout.operation = command.operation.value_or(0);
    auto* list = dynamic_cast<TransactionList*>(command.transactions.get());
    // When there is no list, the loop runs over an empty temporary, so the body needs no null
    // check of its own.
    for (const auto& t : list != nullptr ? list->items : decltype(list->items){}) {
        auto* transaction = dynamic_cast<Transaction*>(t.get());
        if (transaction == nullptr || layout.count == hart::kMaxTransactions) {
            continue;
        }
        hart::TransactionLayout& out = layout.transactions[layout.count++];
        out.number = transaction->number.value_or(0);
        out.request = itemsOf(host, transaction->request, numbers);
        out.reply = itemsOf(host, transaction->reply, numbers);
    }
    return layout;
}

// Throws CodecError before computing anything when the name is not a command. The layout is read
// from the command object that was looked up before the computation ran.
hart::CommandLayout computeLayout(Host& host, const std::u16string& commandName,
                                  const VariableNumbers& numbers) {
    auto* command = dynamic_cast<Command*>(host.item(host::kCommandKind, commandName).get());
    if (command == nullptr) {
        throw hart::CodecError("no command named " + host::toUtf8(commandName));
    }
    // freshen runs before compute so that compute builds the transactions anew. Suspend keeps this
    // recomputation out of the journal.
    host.freshen(host::kCommandKind, commandName);
    {
        Recorder::Suspend quiet(host.recorder());
        host.compute(host::kCommandKind, commandName);
    }
    return layoutOf(host, *command, numbers);
}

// An unknown number throws std::out_of_range from names_.at.
hart::Value CacheValues::get(std::uint16_t variable) const {
    return toValue(host_.value(numbers_.name(variable)));
}

void CacheValues::set(std::uint16_t variable, const hart::Value& value) {
    const std::u16string& name = numbers_.name(variable);
    if (value.isText) {
        host_.setValue(name, host::fromUtf8(value.text()));
        return;
    }
    const VariableType* type = typeOf(host_, name);
    if (type != nullptr && type->typeCode == host::kFloat) {
        host_.setValue(name, static_cast<float>(value.number));
    } else {
        // A 4-byte unsigned value above the Long range is kept as a Double.
        if (value.number > 2147483647.0) {
            host_.setValue(name, value.number);
        } else {
            host_.setValue(name, static_cast<std::int32_t>(value.number));
        }
    }
}

std::string CacheValues::name(std::uint16_t variable) const {
    return host::toUtf8(numbers_.name(variable));
}

// Maps each computed command that has a number to its name. Commands without a number cannot be
// sent by number. If two commands share a number, emplace keeps the first name.
LiveLink::LiveLink(Host& host, hartlink::Channel& channel, hart::Address device)
    : host_(host), channel_(channel), device_(device), numbers_(host) {
    for (const auto& name : host.names(host::kCommandKind)) {
        auto* c = dynamic_cast<Command*>(host.computed(host::kCommandKind, name).get());
        if (c != nullptr && c->number) {
            commandNames_.emplace(*c->number, name);
        }
    }
}

const std::u16string& LiveLink::commandName(std::int16_t number) const {
    const auto it = commandNames_.find(number);
    if (it == commandNames_.end()) {
        throw hart::CodecError("the device description defines no command " +
                               std::to_string(number));
    }
    return it->second;
}

// The order of work is: guard the device type, compute a fresh layout, encode from the cache,
// transact, check the reply, then decode into the cache. Any throw before decodeInto leaves the
// cache untouched.
Exchange LiveLink::send(std::int16_t command, std::optional<std::int16_t> transaction) {
    checkIdentity(command);
    const hart::CommandLayout layout = computeLayout(host_, commandName(command), numbers_);
    const hart::TransactionLayout* t =
        transaction ? layout.transaction(*transaction) : &layout.standard();
    // A layout with no transactions is refused even though standard() still returns a pointer.
    if (t == nullptr || layout.count == 0) {
        throw hart::CodecError("command " + std::to_string(command) + " has no transaction " +
                               std::to_string(transaction.value_or(0)));
    }
    Exchange x;
    x.command = layout.command;
    x.transaction = t->number;
    x.request.type = hart::FrameType::Request;
    x.request.address = device_;
    x.request.command = layout.command;
    CacheValues cache(host_, numbers_);
    hart::encodeFrom(t->request, cache, x.request, {layout.command, t->number, "request"});
    // The observer sees the request before it is sent and the reply only after it passes the check
    // below.
    if (observer) {
        observer(x.request, &t->request);
    }
    x.reply = channel_.transact(x.request);
    // The reply must be a Reply frame for the same command from the same device. Otherwise nothing
    // is decoded.
    if (x.reply.type != hart::FrameType::Reply || x.reply.command != x.request.command ||
        !x.reply.address.sameDevice(device_)) {
        throw hartlink::LinkError("the answer to command " + std::to_string(command) +
                                  " is no reply to it from this device (command " +
                                  std::to_string(x.reply.command) + ")");
    }
    if (observer) {
        observer(x.reply, &t->reply);
    }
    // The first two data bytes are always the response code and the device status.
    const auto data = x.reply.data();
    if (data.size() < 2) {
        throw hart::CodecError("command " + std::to_string(command) + ", transaction " +
                               std::to_string(t->number) +
                               ", reply: " + std::to_string(data.size()) +
                               " data bytes, the response code and device status need 2");
    }
    x.responseCode = data[0];
    x.deviceStatus = data[1];
    // A refusal carries the two status bytes only.
    hart::ItemList statusOnly;
    // A refusal is a nonzero response code with exactly two data bytes. In that case only the
    // first two reply items are decoded. For example, code 5 with two bytes decodes just the
    // status items, while code 5 with ten bytes decodes the full reply layout.
    const bool refused = x.responseCode != 0 && data.size() == 2;
    if (refused) {
        for (std::size_t i = 0; i < 2 && i < t->reply.count; ++i) {
            statusOnly.add(t->reply.items[i]);
        }
    }
    hart::decodeInto(refused ? statusOnly : t->reply, data, cache,
                     {layout.command, t->number, "reply"});
    // Identity is read from the cache variables that the decode has just filled. The tag is not
    // set here.
    if ((command == kIdentify || command == kIdentifyByTag) && x.responseCode == 0) {
        const auto number = [&](std::u16string_view name) {
            return static_cast<std::int32_t>(host_.value(name).number());
        };
        DeviceIdentity id;
        id.manufacturer = number(u"manufacturer_id");
        id.deviceType = number(u"device_type");
        id.deviceRevision = number(u"transmitter_revision");
        id.deviceId = static_cast<std::uint32_t>(number(u"device_id"));
        identity_ = std::move(id);
    }
    return x;
}

// Sends command 0 only when no identity is held yet. send itself captures the identity, so if
// identity_ is still empty afterwards, the response code was nonzero. checkIdentity lets command 0
// through unchecked, so this call does not recurse.
const DeviceIdentity& LiveLink::identity() {
    if (!identity_) {
        const Exchange x = send(kIdentify);
        if (!identity_) {
            throw hartlink::LinkError("the device answered command 0 with response code " +
                                      std::to_string(x.responseCode) +
                                      ": which device it is is not known");
        }
    }
    return *identity_;
}

void LiveLink::checkIdentity(std::int16_t command) {
    // Only commands 128 through 253 are checked. For those, identity() may itself send command 0
    // first. ForeignDevice is thrown before the request is framed.
    if (forceDeviceSpecific || command < kFirstDeviceSpecific || command > kLastDeviceSpecific) {
        return;
    }
    const DeviceIdentity& device = identity();
    const DeviceIdentity described = describedDevice();
    if (!device.sameType(described)) {
        throw ForeignDevice("command " + std::to_string(command) +
                            " is defined only for the device this description is made for (" +
                            describe(described) + "), but the device is " + describe(device) +
                            ": not sent");
    }
}

// Results are cached per (variable, direction), including a not-found Route with command -1, so a
// variable with no route is not searched again. The index table is checked first, and its last
// matching element wins. Only when no element matched, and the variable is registered, are the
// other commands searched in ascending number, and only those whose operation matches the
// direction.
LiveLink::Route LiveLink::route(const std::u16string& variable, bool forWrite) {
    if (const auto it = routes_.find({variable, forWrite}); it != routes_.end()) {
        return it->second;
    }
    Route r;
    auto* array =
        dynamic_cast<ItemArray*>(host_.computed(host::kItemArrayKind, u"variable_array_val").get());
    auto* elements =
        array != nullptr ? dynamic_cast<ArrayElementList*>(array->elements.get()) : nullptr;
    for (const auto& e : elements != nullptr ? elements->items : decltype(elements->items){}) {
        auto* element = dynamic_cast<ArrayElement*>(e.get());
        if (element != nullptr && nameOf(element->ref) == variable) {
            r.command = forWrite ? kWriteUnitParameter : kReadUnitParameter;
            r.index = element->index;
        }
    }
    const auto number = numbers_.number(variable);
    for (const auto& [n, name] : commandNames_) {
        // The check at the top of each pass stops at the first command found, so the
        // lowest-numbered matching command wins.
        if (r.command >= 0 || !number) {
            break;
        }
        if (n == kReadUnitParameter || n == kWriteUnitParameter) {
            continue;
        }
        auto* c = dynamic_cast<Command*>(host_.computed(host::kCommandKind, name).get());
        // Reads go by read commands only: a write or an action would change the device.
        const std::int32_t wanted = forWrite ? kWriteOperation : kReadOperation;
        if (c == nullptr || c->operation.value_or(-1) != wanted) {
            continue;
        }
        const hart::CommandLayout layout = layoutOf(host_, *c, numbers_);
        // A write must place the variable in the request of the command's standard transaction,
        // and a read must find it in the reply.
        const hart::ItemList& items =
            forWrite ? layout.standard().request : layout.standard().reply;
        for (const auto& item : items.view()) {
            if (item.variable == *number && layout.count > 0) {
                r.command = n;
            }
        }
    }
    routes_.emplace(std::pair{variable, forWrite}, r);
    return r;
}

LiveLink::Route LiveLink::readRoute(const std::u16string& variable) {
    return route(variable, false);
}

LiveLink::Route LiveLink::writeRoute(const std::u16string& variable) {
    return route(variable, true);
}

namespace {
// Throws CodecError when the route has no command. For an index-table route, the index is stored
// first so that the layout computed in send reflects it. For example, index 3 sets
// variable_array_index to 3 and then sends command 144 or 145.
Exchange viaRoute(Host& host, LiveLink& link, const LiveLink::Route& r,
                  const std::u16string& variable, const char* what) {
    if (r.command < 0) {
        throw hart::CodecError("no command " + std::string(what) + " " + host::toUtf8(variable));
    }
    if (r.index) {
        host.setValue(u"variable_array_index", std::int32_t{*r.index});
    }
    return link.send(r.command);
}
} // namespace

Exchange LiveLink::read(const std::u16string& variable) {
    return viaRoute(host_, *this, readRoute(variable), variable, "reads");
}

Exchange LiveLink::write(const std::u16string& variable) {
    // Index-table routes skip the fetch below, because their request carries only the indexed
    // value.
    const Route r = writeRoute(variable);
    if (r.command >= 0 && !r.index) {
        // A command that writes several variables sends the others as the device holds them:
        // read the ones the cache has never held before.
        const host::Variant wanted = host_.value(variable);
        // The value to write is kept aside because the reads below may overwrite it in the cache.
        const auto layout = computeLayout(host_, commandName(r.command), numbers_);
        for (const auto& item : layout.standard().request.view()) {
            // Items with no variable number, such as constants and unresolved items, are skipped.
            if (item.variable == hart::kNoVariable) {
                continue;
            }
            const std::u16string& other = numbers_.name(item.variable);
            // Only variables that are absent from the cache and that have their own read route are
            // fetched. Values the cache already holds are sent as they are.
            if (other != variable && !host_.values().contains(other) &&
                readRoute(other).command >= 0) {
                read(other);
            }
        }
        host_.setValue(variable, wanted); // a read above may have carried it too
    }
    return viaRoute(host_, *this, r, variable, "writes");
}

Exchange LiveLink::identify(std::uint8_t pollingAddress) {
    // The device is addressed by polling address until it answers. The old identity is dropped, so
    // the successful reply's identity replaces it.
    device_ = hart::Address::shortForm(pollingAddress);
    identity_.reset();
    Exchange x = send(kIdentify);
    if (x.responseCode == 0) {
        // The long address is built as follows: the low 6 bits of the manufacturer id, the device
        // type, and then the 24-bit device id, high byte first. A device id of 0x0A1B2C gives the
        // last three bytes 0A 1B 2C. With a nonzero response code, the short address and the
        // preamble count stay as they were.
        std::array<std::uint8_t, 5> unique{};
        unique[0] = static_cast<std::uint8_t>(
            static_cast<int>(host_.value(u"manufacturer_id").number()) & 0x3F);
        unique[1] = static_cast<std::uint8_t>(host_.value(u"device_type").number());
        const auto id = static_cast<std::uint32_t>(host_.value(u"device_id").number());
        unique[2] = static_cast<std::uint8_t>(id >> 16);
        unique[3] = static_cast<std::uint8_t>(id >> 8);
        unique[4] = static_cast<std::uint8_t>(id);
        device_ = hart::Address::longForm(unique);
        // The device says how many preambles it needs in front of a request.
        channel_.setRequestPreambles(static_cast<int>(host_.value(u"request_preambles").number()));
    }
    return x;
}

} // namespace substitute
