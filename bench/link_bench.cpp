// The HART link: the codec against a plain copy of the same bytes, HART-IP transactions over
// loopback TCP to one simulated device and to a thousand behind one server, version 2 (TLS and
// DTLS with a pre-shared key) beside version 1, and an upload of the whole data set.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>

#include "bench/allocations.h"
#include "bench/cases.h"
#include "bench/timing.h"
#include "hart/plan.h"
#include "link/hartip_client.h"
#include "link/hartip_server.h"
#include "sim/responder.h"
#include "substitute/dataset.h"
#include "substitute/host.h"
#include "substitute/live_link.h"

namespace bench {

namespace {

constexpr std::uint32_t kFirstDeviceId = 0x0A1B2C;

const std::shared_ptr<const sim::Definitions>& definitions() {
    static const auto* const defs =
        new std::shared_ptr<const sim::Definitions>(sim::Definitions::fromComponent());
    return *defs;
}

hart::Frame request(const hart::Address& to, std::uint8_t command) {
    hart::Frame f;
    f.address = to;
    f.command = command;
    return f;
}

// Opaque to the optimiser, so that the reference copy is not folded away.
[[gnu::noinline]] void copyBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    std::memcpy(to, from, n);
    benchmark::ClobberMemory();
}

// One command-3 transaction through the codec on both sides: the host writes the request frame
// straight into the wire bytes with its items, the device reads and checks the frame where it
// arrived, decodes the request's items and writes its reply frame in place from its values,
// the host reads and checks the reply frame where it arrived and decodes its items. Each side
// runs the transaction's plan, compiled once as the device compiles its own. The reference
// copies the same bytes (the request and the reply frame) once each.
// The device's whole answer (its process model and command handling included, read from and
// written into wire bytes as the transports ask for it) is counted apart, for the allocations
// it makes.
void codecCase(benchmark::State& state) {
    sim::Device device(definitions());
    device.clock = [] { return 0.0; };
    const hart::TransactionLayout& t = definitions()->layout(3, std::nullopt)->standard();
    const hart::TransactionPlan plan(t);
    const hart::Context asked{3, t.number, "request"};
    const hart::Context answered{3, t.number, "reply"};
    std::array<hart::Value, hart::kMaxItems> values{};
    hart::DecodedValues decoded;
    std::array<std::uint8_t, hart::kMaxFrame> wire{};
    std::array<std::uint8_t, hart::kMaxFrame> copy{};
    const hart::Address to = device.longAddress();

    const hart::Frame ask = request(to, 3);
    const std::size_t requestBytes = hart::encode(ask, 0, wire);
    const std::size_t replyBytes =
        device.answer(hart::parse({wire.data(), requestBytes}), 0, std::span(copy));
    constexpr int kBatch = 1000;
    Paired paired;
    for (auto _ : state) {
        paired.iteration(
            state,
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    hart::FrameWriter out(wire, hart::FrameType::Request, to, 3);
                    plan.request.encode(values, out, asked);
                    const hart::FrameView in = hart::parse({wire.data(), out.finish()});
                    plan.request.decode(in.data, values, asked);
                    hart::Address from = in.address;
                    from.burst = false;
                    hart::FrameWriter reply(wire, hart::FrameType::Reply, from, in.command);
                    plan.reply.encodeFrom(device.values(), reply, answered, &device);
                    const hart::FrameView back = hart::parse({wire.data(), reply.finish()});
                    plan.reply.decode(back.data, decoded, answered);
                    benchmark::DoNotOptimize(decoded);
                }
            },
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    copyBytes(copy.data(), wire.data(), requestBytes);
                    copyBytes(copy.data(), wire.data(), replyBytes);
                }
            });
    }
    paired.report(state, "x_memcpy");
    state.counters["per_transaction_ns"] =
        paired.work() * 1e9 / static_cast<double>(state.iterations() * kBatch);

    std::array<std::uint8_t, hart::kMaxFrame> asking{};
    const std::span<const std::uint8_t> requestWire(asking.data(), hart::encode(ask, 0, asking));
    const long before = allocations();
    double answering = 0;
    for (int i = 0; i < kBatch; ++i) {
        answering += seconds([&] {
            benchmark::DoNotOptimize(device.answer(hart::parse(requestWire), 0, std::span(wire)));
        });
    }
    state.counters["device_allocs_per_frame"] =
        static_cast<double>(allocations() - before) / kBatch;
    state.counters["device_answer_ns"] = answering * 1e9 / kBatch;
}

// The key of the version 2 cases (a benchmark's own, not a secret).
constexpr const char* kBenchKey = "000102030405060708090a0b0c0d0e0f";

// A HART-IP server on a free loopback port with `count` simulated devices behind it; with
// `secure`, a version 2 session (TLS, or DTLS with `udp`).
struct Served {
    sim::Gateway gateway;
    std::unique_ptr<hartlink::HartIpServer> server;
    std::unique_ptr<hartlink::HartIpClient> client;
    explicit Served(int count, bool secure = false, bool udp = false) {
        for (int i = 0; i < count; ++i) {
            auto& d = gateway.add(std::make_unique<sim::Device>(
                definitions(), kFirstDeviceId + static_cast<std::uint32_t>(i),
                static_cast<std::uint8_t>(i % 64)));
            d.clock = [] { return 0.0; };
        }
        hartlink::HartIpServerOptions options;
        options.port = 0;
        options.udp = udp;
        hartlink::HartIpClientOptions o;
        o.udp = udp;
        if (secure) {
            options.keys = std::make_shared<const hartlink::PskStore>(hartlink::PskStore::fromText(
                std::string("bench ") + kBenchKey + "\n", "benchmark key"));
            o.psk = hartlink::PskEntry{"bench", *hartlink::parseHexKey(kBenchKey)};
        }
        server = std::make_unique<hartlink::HartIpServer>(gateway.responder(), options);
        server->start();
        client = std::make_unique<hartlink::HartIpClient>("127.0.0.1", server->tcpPort(), o);
    }
    ~Served() {
        client.reset();
        server->stop();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

    // Command 3 to each device in turn, by long address.
    void transact(int transactions) {
        for (int i = 0; i < transactions; ++i) {
            auto& d = gateway.device(static_cast<std::size_t>(i) % gateway.size());
            benchmark::DoNotOptimize(client->transact(request(d.longAddress(), 3)));
        }
    }
};

constexpr int kTransactions = 200;

double rate(const benchmark::State& state, double seconds) {
    return static_cast<double>(state.iterations() * kTransactions) / seconds;
}

void hartIpCase(benchmark::State& state) {
    Served one(1);
    double total = 0;
    for (auto _ : state) {
        const double s = wallSeconds([&] { one.transact(kTransactions); });
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["transactions_per_s"] = rate(state, total);
}

// The same transactions to one device and to a thousand, in turn. HART-IP figures are
// wall-clock times: the server answers on a thread of its own.
void manyDevicesCase(benchmark::State& state) {
    Served one(1);
    Served many(1000);
    Paired paired;
    for (auto _ : state) {
        const double reference = wallSeconds([&] { one.transact(kTransactions); });
        paired.add(state, wallSeconds([&] { many.transact(kTransactions); }), reference);
    }
    paired.report(state, "x_one_device");
    state.counters["transactions_per_s"] = rate(state, paired.work());
    state.counters["rate_vs_one_device"] = paired.reference() / paired.work();
}

// Version 2 against version 1 on the same transport, the handshake done: what TLS (or DTLS)
// adds to each transaction.
void secureCase(benchmark::State& state, bool udp) {
    Served plain(1, false, udp);
    Served secure(1, true, udp);
    Paired paired;
    for (auto _ : state) {
        const double reference = wallSeconds([&] { plain.transact(kTransactions); });
        paired.add(state, wallSeconds([&] { secure.transact(kTransactions); }), reference);
    }
    paired.report(state, "x_version_1");
    state.counters["transactions_per_s"] = rate(state, paired.work());
    state.counters["added_us_per_transaction"] =
        (paired.work() - paired.reference()) * 1e6 /
        static_cast<double>(state.iterations() * kTransactions);
}

void uploadCase(benchmark::State& state) {
    Served one(1);
    substitute::Host host;
    host.load();
    auto& link = host.attach(*one.client, hart::Address::shortForm(0));
    link.identify(0);
    std::size_t values = 0;
    for (auto _ : state) {
        state.SetIterationTime(
            wallSeconds([&] { values = substitute::upload(host).values.size(); }));
    }
    state.counters["values"] = static_cast<double>(values);
}

} // namespace

void registerLink() {
    benchmark::RegisterBenchmark("link/codec_command_3", codecCase)->UseManualTime();
    benchmark::RegisterBenchmark("link/hartip_one_device", hartIpCase)->UseManualTime();
    benchmark::RegisterBenchmark("link/hartip_1000_devices", manyDevicesCase)->UseManualTime();
    benchmark::RegisterBenchmark("link/hartip_v2_tls", secureCase, false)->UseManualTime();
    benchmark::RegisterBenchmark("link/hartip_v2_dtls", secureCase, true)->UseManualTime();
    benchmark::RegisterBenchmark("link/upload", uploadCase)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
