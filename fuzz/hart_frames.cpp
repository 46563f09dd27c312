// Every HART frame a peer can send, on both sides of the link. As a device: bytes a master
// puts on a serial line (through the frame finder) and a token-passing PDU's frame go into a
// simulated transmitter, whose answer must be a frame that reads back as itself. As a master:
// bytes a device answers with go through the reply checks and every reply layout of the
// command, which must either take the whole layout or change no value, and which each
// transaction's compiled plan must read exactly as the generic walk does.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "hart/codec.h"
#include "hart/plan.h"
#include "link/reply.h"
#include "link/serial_framer.h"
#include "sim/device.h"

namespace {

const std::shared_ptr<const sim::Definitions>& definitions() {
    static const auto defs = sim::Definitions::fromComponent();
    return defs;
}

// A master's parameter cache, as plain as it gets.
class Cache final : public hart::ValueStore {
  public:
    [[nodiscard]] hart::Value get(std::uint16_t variable) const override {
        const auto it = values.find(variable);
        return it != values.end() ? it->second : hart::Value{};
    }
    void set(std::uint16_t variable, const hart::Value& value) override {
        values[variable] = value;
    }
    [[nodiscard]] std::string name(std::uint16_t variable) const override {
        return definitions()->variables.at(variable).name;
    }
    std::map<std::uint16_t, hart::Value> values;
};

bool sameFrame(const hart::Frame& a, const hart::Frame& b) {
    return a.type == b.type && a.command == b.command && a.address.sameDevice(b.address) &&
           a.address.primaryMaster == b.address.primaryMaster && a.count == b.count &&
           std::equal(a.data().begin(), a.data().end(), b.data().begin());
}

// The device's answer must survive its own framing.
void answerAndCheck(sim::Device& device, const hart::Frame& request) {
    const auto reply = device.answer(request);
    if (reply && !sameFrame(hart::decode(hart::encode(*reply, 5)), *reply)) {
        __builtin_trap();
    }
}

void asDevice(std::span<const std::uint8_t> bytes) {
    sim::Device device(definitions());
    device.clock = [] { return 0.0; }; // the same answers on every run
    hartlink::FrameAssembler serial;
    for (const auto byte : bytes) {
        if (auto done = serial.feed(byte); done && done->frame) {
            answerAndCheck(device, *done->frame);
        }
    }
    try {
        answerAndCheck(device, hart::decode(bytes));
    } catch (const hart::FrameError&) {
    }
}

std::string errorOf(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const hart::CodecError& e) {
        return e.what();
    }
    return {};
}

// A compiled plan reads any data field exactly as the generic walk does, or refuses it alike.
void readsAsTheWalk(const hart::ItemList& list, std::span<const std::uint8_t> data,
                    const hart::Context& where) {
    const hart::Plan plan(list);
    std::array<hart::Value, hart::kMaxItems> byWalk{};
    std::array<hart::Value, hart::kMaxItems> byPlan{};
    const std::string walkError = errorOf([&] { hart::decode(list, data, byWalk, where); });
    if (errorOf([&] { plan.decode(data, byPlan, where); }) != walkError) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < list.count; ++i) {
        const auto& a = byWalk[i];
        const auto& b = byPlan[i];
        if (std::bit_cast<std::uint64_t>(a.number) != std::bit_cast<std::uint64_t>(b.number) ||
            a.isText != b.isText || a.length != b.length || a.chars != b.chars) {
            __builtin_trap();
        }
    }
}

void asMaster(std::span<const std::uint8_t> bytes) {
    hart::Frame reply;
    try {
        reply = hart::decode(bytes);
    } catch (const hart::FrameError&) {
        return;
    }
    hart::Frame request;
    request.command = reply.command;
    request.address = reply.address;
    try {
        hartlink::checkReply(request, reply);
    } catch (const hartlink::LinkError&) {
    }
    if (reply.count < 2) {
        return;
    }
    const auto data = reply.data().subspan(2); // after the response code and device status
    const auto& defs = *definitions();
    std::vector<const hart::CommandLayout*> layouts;
    if (const auto* plain = defs.layout(reply.command, std::nullopt)) {
        layouts.push_back(plain);
    }
    if (sim::Definitions::isIndexed(reply.command) && !data.empty()) {
        if (const auto* indexed = defs.layout(reply.command, data[0])) {
            layouts.push_back(indexed);
        }
    }
    for (const auto* layout : layouts) {
        for (std::size_t t = 0; t < layout->count; ++t) {
            Cache cache;
            const hart::Context where{reply.command, layout->transactions[t].number, "reply"};
            readsAsTheWalk(layout->transactions[t].reply, data, where);
            try {
                hart::decodeInto(layout->transactions[t].reply, data, cache, where);
            } catch (const hart::CodecError&) {
                if (!cache.values.empty()) {
                    __builtin_trap(); // a refused reply changed the cache
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    asDevice(bytes);
    asMaster(bytes);
    return 0;
}
