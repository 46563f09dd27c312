// The host's side of the live HART link: requests framed from the command definitions the
// component gives (computed afresh, since a layout can follow an index value), sent through a
// channel, and replies decoded into the parameter cache.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hart/codec.h"
#include "link/channel.h"

namespace substitute {

class Host;
class Command;

// Variable numbers for layouts: the registration position, so that every host and device
// built from the same component agrees on them.
class VariableNumbers {
  public:
    explicit VariableNumbers(const Host& host);
    [[nodiscard]] std::optional<std::uint16_t> number(std::u16string_view name) const;
    [[nodiscard]] const std::u16string& name(std::uint16_t number) const {
        return names_.at(number);
    }
    [[nodiscard]] std::size_t size() const { return names_.size(); }

  private:
    std::vector<std::u16string> names_;
    std::map<std::u16string, std::uint16_t, std::less<>> numbers_;
};

// The layout of a computed command: each reference item with its variable's encoding.
hart::CommandLayout layoutOf(Host& host, const Command& command, const VariableNumbers& numbers);
// Computes the named command now (unrecorded, with a fresh transaction list) and lays it out.
hart::CommandLayout computeLayout(Host& host, const std::u16string& commandName,
                                  const VariableNumbers& numbers);

// The parameter cache seen as a codec value store.
class CacheValues final : public hart::ValueStore {
  public:
    CacheValues(Host& host, const VariableNumbers& numbers) : host_(host), numbers_(numbers) {}
    [[nodiscard]] hart::Value get(std::uint16_t variable) const override;
    void set(std::uint16_t variable, const hart::Value& value) override;
    [[nodiscard]] std::string name(std::uint16_t variable) const override;

  private:
    Host& host_;
    const VariableNumbers& numbers_;
};

// What one exchange did.
struct Exchange {
    std::uint8_t command = 0;
    std::int16_t transaction = 0;
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    hart::Frame request;
    hart::Frame reply;
};

// Who a device is, as its answer to command 0 says: a host picks a description by manufacturer
// id, device type and device revision.
struct DeviceIdentity {
    std::int32_t manufacturer = -1;
    std::int32_t deviceType = -1;
    std::int32_t deviceRevision = -1;
    std::uint32_t deviceId = 0;
    std::u16string tag;
    // The same kind of device: manufacturer, type and revision agree.
    [[nodiscard]] bool sameType(const DeviceIdentity& other) const {
        return manufacturer == other.manufacturer && deviceType == other.deviceType &&
               deviceRevision == other.deviceRevision;
    }
};
// The device this description is made for.
DeviceIdentity describedDevice();
// A device id as six hexadecimal digits, "0A1B2C", as the long address shows it.
std::string hexDeviceId(std::uint32_t deviceId);
// "manufacturer id 17, device type 7, device revision 7", with the device id and tag where
// they are known.
std::string describe(const DeviceIdentity& identity);

// A command that only this description defines, refused before it was sent because the device
// is of another type than the description is made for.
class ForeignDevice : public hartlink::LinkError {
  public:
    using LinkError::LinkError;
};

// Sees every frame that goes out or comes in (for --verbose traces).
using FrameObserver = std::function<void(const hart::Frame& frame, const hart::ItemList* layout)>;

class LiveLink {
  public:
    LiveLink(Host& host, hartlink::Channel& channel, hart::Address device);

    // Sends `command` with `transaction` (none: the command's first) built from the cache and
    // decodes the reply into the cache. A reply with an error response code and no data
    // changes only response_code and device_status. Throws hartlink::LinkError for transport
    // faults and hart::CodecError for a request that cannot be built or a reply that does
    // not fit; neither changes the cache.
    Exchange send(std::int16_t command, std::optional<std::int16_t> transaction = std::nullopt);

    // The command (and index) that carries a variable for reading or writing: for parameters
    // of the index table 144 or 145 with the index, else the command whose layout holds it.
    struct Route {
        std::int16_t command = -1;
        std::optional<std::int16_t> index;
    };
    [[nodiscard]] Route readRoute(const std::u16string& variable);
    [[nodiscard]] Route writeRoute(const std::u16string& variable);
    // Sets the index where the route has one, then sends.
    Exchange read(const std::u16string& variable);
    Exchange write(const std::u16string& variable);

    // The device's identity from command 0 at the polling address; switches to its long
    // address afterwards.
    Exchange identify(std::uint8_t pollingAddress);
    // The identity of the device, asking it with command 0 first where it has not answered
    // command 0 yet (a device named by its long address).
    const DeviceIdentity& identity();
    // Commands only this description defines (the device-specific range) go only to a device of
    // the type the description is made for; with this set they go to any device.
    bool forceDeviceSpecific = false;

    [[nodiscard]] const hart::Address& device() const { return device_; }
    void setDevice(const hart::Address& address) {
        device_ = address;
        identity_.reset();
    }
    FrameObserver observer;
    [[nodiscard]] const VariableNumbers& numbers() const { return numbers_; }
    [[nodiscard]] const std::u16string& commandName(std::int16_t number) const;

  private:
    Route route(const std::u16string& variable, bool forWrite);
    void checkIdentity(std::int16_t command);

    Host& host_;
    hartlink::Channel& channel_;
    hart::Address device_;
    VariableNumbers numbers_;
    std::map<std::int16_t, std::u16string> commandNames_;
    std::map<std::pair<std::u16string, bool>, Route> routes_;
    std::optional<DeviceIdentity> identity_;
};

} // namespace substitute
