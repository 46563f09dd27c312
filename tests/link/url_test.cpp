/*
 * Checks parseDeviceUrl on every accepted URL form and on malformed ones, and checks that connect
 * will not open the simulated transmitter. The accepted cases show a HART-IP port of 5094 when
 * none is given and port 0 for serial and simulated URLs. Each refusal must be a LinkError whose
 * message names the fault and quotes the whole URL.
 */
#include <gtest/gtest.h>

#include "link/connect.h"

namespace {

using hartlink::DeviceUrl;

TEST(DeviceUrl, ReadsEveryForm) {
    struct Case {
        const char* url;
        DeviceUrl::Transport transport;
        const char* hostOrPath;
        std::uint16_t port;
        bool isLong;
        std::uint8_t polling;
        bool rts;
    };
    using T = DeviceUrl::Transport;
    // clang-format off
    const Case cases[] = {
        {"hartip://gateway.local",          T::HartIpTcp, "gateway.local", 5094,  false, 0,  false},
        {"hartip://10.1.2.3:20004?poll=7",  T::HartIpTcp, "10.1.2.3",      20004, false, 7,  false},
        {"hartip+udp://[::1]:5095",         T::HartIpUdp, "::1",           5095,  false, 0,  false},
        {"hartip+udp://[fe80::1]",          T::HartIpUdp, "fe80::1",       5094,  false, 0,  false},
        {"serial:/dev/ttyUSB0",             T::Serial,    "/dev/ttyUSB0",  0,     false, 0,  false},
        {"serial:/dev/ttyS1?rts=1&poll=63", T::Serial,    "/dev/ttyS1",    0,     false, 63, true },
        {"serial:COM3?long=2661123456",     T::Serial,    "COM3",          0,     true,  0,  false},
        {"sim",                             T::Simulated, "",              0,     false, 0,  false},
        {"sim?poll=3",                      T::Simulated, "",              0,     false, 3,  false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto u = hartlink::parseDeviceUrl(c.url);
        EXPECT_EQ(u.transport, c.transport);
        // Serial URLs fill path and the others fill host; for sim the host is expected empty.
        EXPECT_EQ(c.transport == DeviceUrl::Transport::Serial ? u.path : u.host, c.hostOrPath);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.address.isLong, c.isLong);
        EXPECT_EQ(u.address.polling, c.polling);
        EXPECT_EQ(u.rts, c.rts);
        const std::string_view url(c.url);
        // addressGiven must be true exactly when the URL carries poll= or long=.
        EXPECT_EQ(u.addressGiven, url.find("poll=") != url.npos || url.find("long=") != url.npos);
    }
    // Ten hex digits with 0x3F leading set all 38 allowed bits, the largest long address accepted;
    // FF00000000 below is refused for exceeding it.
    const auto u = hartlink::parseDeviceUrl("hartip://h?long=3FFFFFFFFF&timeout=250&retries=0");
    EXPECT_EQ(u.address.unique, (std::array<std::uint8_t, 5>{0x3F, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(u.timeout, std::chrono::milliseconds(250));
    EXPECT_EQ(u.retries, 0);
}

TEST(DeviceUrl, RefusesBadUrlsNamingTheFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"",                                  "unknown scheme"                   },
        {"http://host",                       "unknown scheme"                   },
        {"hartip://",                         "no host"                          },
        {"hartip://host:",                    "empty port"                       },
        {"hartip://host:0",                   "port '0' is not 1..65535"         },
        {"hartip://host:70000",               "port '70000' is not 1..65535"     },
        {"hartip://host:50x",                 "port '50x'"                       },
        {"hartip://host/path",                "unexpected path"                  },
        {"hartip+udp://[::1",                 "without ']'"                      },
        {"hartip://h?poll=64",                "polling address '64' is not 0..63"},
        {"hartip://h?poll=-1",                "polling address '-1'"             },
        {"hartip://h?long=12345",             "is not ten hex digits"            },
        {"hartip://h?long=FF00000000",        "more than 38 bits"                },
        {"hartip://h?poll=1&long=0000000001", "either poll= or long="            },
        {"hartip://h?rts=1",                  "unknown option 'rts'"             },
        {"hartip://h?speed=9600",             "unknown option 'speed'"           },
        {"hartip://h?poll",                   "is not NAME=VALUE"                },
        {"hartip://h?timeout=0",              "timeout must be 1..600000 ms"     },
        {"hartip://h?retries=many",           "is not a count"                   },
        {"serial:",                           "no serial port path"              },
        {"serial:/dev/ttyS0?rts=yes",         "rts must be 0 or 1"               },
        {"simulated",                         "unknown scheme"                   },
        {"sim?timeout=100",                   "unknown option 'timeout'"         },
    };
    for (const auto& [url, message] : cases) {
        try {
            (void)hartlink::parseDeviceUrl(url);
            // Reached only when the URL was parsed without an exception.
            ADD_FAILURE() << "accepted " << url;
        } catch (const hartlink::LinkError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
                << url << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string("'") + url + "'"), std::string::npos);
        }
    }
}

TEST(DeviceUrl, TheSimulatedTransmitterIsNotTheLinksToOpen) {
    // "sim" parses as a URL, yet connect must refuse it with a LinkError.
    EXPECT_THROW((void)hartlink::connect("sim"), hartlink::LinkError);
}

} // namespace
