// Upload and download of the device's whole data set against the simulated transmitter.
#include <gtest/gtest.h>

#include <map>

#include "dd/common/parameters.h"
#include "substitute/dataset.h"
#include "tests/sim/live_fixture.h"

namespace {

// Passes frames on to the simulated transmitter, but answers the reads of one parameter through
// command 144 with a refusal (two status bytes), as a device of another make or firmware does.
class RefusingRelay final : public hartlink::Channel {
  public:
    // Keeps only a reference to the wrapped channel, so that channel must outlive the relay.
    RefusingRelay(hartlink::Channel& device, std::uint8_t parameter, std::uint8_t code)
        : device_(device), parameter_(parameter), code_(code) {}
    hart::Frame transact(const hart::Frame& request) override {
        // Only command 144 requests whose first data byte is the chosen parameter are refused. The
        // count > 0 test keeps bytes[0] from being read on an empty request.
        if (refusing && request.command == 144 && request.count > 0 &&
            request.bytes[0] == parameter_) {
            hart::Frame reply;
            reply.type = hart::FrameType::Reply;
            // Address and command are echoed from the request, so the host takes the refusal as
            // the answer to its own request.
            reply.address = request.address;
            reply.command = request.command;
            reply.append(code_);
            reply.append(std::uint8_t{0});
            return reply;
        }
        return device_.transact(request);
    }
    // Public so a test can turn refusing off and let the same parameter through later.
    bool refusing = true;

  private:
    hartlink::Channel& device_;
    std::uint8_t parameter_;
    std::uint8_t code_;
};

// Linear search by name. A missing variable throws with its name, so a test fails with a message
// rather than reading past the values.
const substitute::DataValue& entry(const substitute::DataSet& data, std::u16string_view name) {
    for (const auto& v : data.values) {
        if (v.name == name) {
            return v;
        }
    }
    throw std::out_of_range(host::toUtf8(std::u16string(name)) + " is not in the data set");
}

// The data set as readable text per variable, for comparisons that say what differs.
std::map<std::string, std::string> asText(const substitute::DataSet& data) {
    std::map<std::string, std::string> out;
    // Only name and value are used. Numbers go through std::to_string, which prints six decimals
    // (0.75 becomes "0.750000"), so differences smaller than that are not seen. A later duplicate
    // name would overwrite an earlier one.
    for (const auto& [name, value, origin, command, code, reason] : data.values) {
        out[host::toUtf8(name)] = value.holds<std::u16string>()
                                      ? host::toUtf8(value.as<std::u16string>())
                                      : std::to_string(value.number());
    }
    return out;
}

TEST(DataSetLive, UploadChangeDownloadUploadGivesTheSameDataSet) {
    live::Bench bench;
    const substitute::DataSet before = substitute::upload(bench.host);
    // At least 41 values, and none of them unread, so the round trip below covers a real data set.
    ASSERT_GT(before.values.size(), 40U);
    EXPECT_TRUE(before.notRead().empty());
    const auto expected = asText(before);

    bench.device.setNumber("lower_range_value", 0.75);
    bench.device.setNumber("pressure_damping", 4);
    bench.device.setValue("message", hart::Value::ofText("CHANGED ON THE BENCH"));
    bench.device.setNumber("switch_sim", 1);
    ASSERT_NE(asText(substitute::upload(bench.host)), expected);

    const auto report = substitute::download(bench.host, before);
    EXPECT_TRUE(report.aborted.empty()) << host::toUtf8(report.aborted);
    // Any refusal during the download counts as a failure, each reported by name.
    for (const auto& r : report.refusals) {
        ADD_FAILURE() << host::toUtf8(r.variable) << " refused with " << int(r.code);
    }
    const auto after = asText(substitute::upload(bench.host));
    // at() throws if a variable vanished from the new upload, and the size check catches added
    // ones.
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(after.at(name), value) << name;
    }
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_EQ(bench.device.number("security_locking"), 0); // relocked as it was
}

TEST(DataSetLive, DownloadIntoAWriteProtectedDeviceReportsEachRefusal) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host);
    // With write_protect set, every write is refused with response code 7.
    bench.device.setNumber("write_protect", 1);
    bench.device.setNumber("lower_range_value", 0.75);

    const auto report = substitute::download(bench.host, data);
    EXPECT_TRUE(report.written.empty());
    ASSERT_GT(report.refusals.size(), 10U);
    for (const auto& r : report.refusals) {
        EXPECT_EQ(r.code, 7) << host::toUtf8(r.variable);
        // rfind(text, 0) == 0 is a starts-with test on the refusal text.
        EXPECT_EQ(host::toUtf8(r.text).rfind("In write protect mode", 0), 0U);
    }
    // lower_range_value still holds the changed value, so nothing was written back.
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
}

TEST(DataSetLive, DataSetOfAnotherSoftwareVersionIsNotDownloaded) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host); // made on version 7.1
    bench.device.setNumber("instr_and_softw_no", 6572);
    bench.device.setNumber("lower_range_value", 0.75);

    const auto report = substitute::download(bench.host, data);
    // The abort message must start with this text; lower_range_value staying at 0.75 shows no
    // write happened.
    EXPECT_EQ(host::toUtf8(report.aborted).rfind("Download aborted, the connected device", 0), 0U);
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
}

TEST(DataSetLive, DownloadIntoALockedDeviceStopsBeforeWriting) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host);
    // A lock value that the download does not open, unlike the 77 used at the end of this file.
    // The download aborts with the exact message and writes nothing.
    bench.device.setNumber("security_locking", 9999);
    bench.device.setNumber("lower_range_value", 0.75);

    const auto report = substitute::download(bench.host, data);
    EXPECT_EQ(host::toUtf8(report.aborted), "Download aborted, device is in write protect mode.");
    EXPECT_TRUE(report.written.empty());
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
}

TEST(DataSetLive, AReadTheDeviceRefusesIsMarkedAndNeverDownloaded) {
    live::Bench bench;
    // The relay sits between the host and the bench channel and refuses density_factor reads with
    // code 64.
    RefusingRelay relay(bench.channel, dd::number(dd::Parameter::density_factor), 64);
    bench.host.attach(relay, bench.device.longAddress());
    bench.device.setNumber("density_factor", 1.5F);

    const substitute::DataSet data = substitute::upload(bench.host);
    const auto& density = entry(data, u"density_factor");
    EXPECT_EQ(density.origin, substitute::Origin::NotRead);
    EXPECT_EQ(density.value.kind(), host::Variant::Kind::Empty); // no made-up value
    EXPECT_NE(host::toUtf8(density.reason).find("response 64: Command not implemented"),
              std::string::npos)
        << host::toUtf8(density.reason);
    // Only the refused variable is marked; lower_range_value, read the usual way, carries command
    // 144 and response code 0.
    ASSERT_EQ(data.notRead().size(), 1U);
    const auto& range = entry(data, u"lower_range_value");
    EXPECT_EQ(range.origin, substitute::Origin::Device);
    EXPECT_EQ(range.command, 144);
    EXPECT_EQ(range.responseCode, 0);

    // The device now holds another value; the download must leave it alone and say so.
    relay.refusing = false;
    bench.device.setNumber("density_factor", 2.5F);
    bench.device.setNumber("lower_range_value", 0.75);
    const auto report = substitute::download(bench.host, data);
    // density_factor keeps the device's 2.5, is listed as skipped and is not counted as a refusal.
    // lower_range_value goes back to its uploaded 0.0.
    EXPECT_EQ(bench.device.number("density_factor"), 2.5);
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.0); // what was read is written back
    ASSERT_EQ(report.skipped.size(), 1U);
    EXPECT_EQ(report.skipped[0].variable, u"density_factor");
    EXPECT_TRUE(report.refusals.empty());
}

TEST(DataSetLive, AnEditedValueIsWrittenAndANotReadOneIsNot) {
    live::Bench bench;
    substitute::DataSet data = substitute::upload(bench.host);
    for (auto& v : data.values) {
        if (v.name == u"pressure_damping") {
            // An Edited value must be written even though it no longer matches the upload.
            v.value = 2.0F;
            v.origin = substitute::Origin::Edited;
        } else if (v.name == u"upper_range_value") {
            v.value = host::Variant();
            v.origin = substitute::Origin::NotRead;
        }
    }
    // The device gets a value of its own, so a write of the not-read entry would show up as a
    // change.
    bench.device.setNumber("upper_range_value", 3.0);
    const auto report = substitute::download(bench.host, data);
    EXPECT_EQ(bench.device.number("pressure_damping"), 2.0);
    EXPECT_EQ(bench.device.number("upper_range_value"), 3.0);
    ASSERT_EQ(report.skipped.size(), 1U);
    EXPECT_EQ(report.skipped[0].variable, u"upper_range_value");
}

TEST(DataSetLive, ADataSetForAnotherDeviceIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        void (*change)(substitute::DataSet&);
        const char* named; // in the message, beside the device's own identity
    };
    // Each case changes one identity field of the data set. The refusal message must name that
    // field's value, and also the connected device's own identity (manufacturer id 17, device type
    // 7, device revision 7).
    const Case cases[] = {
        {"another device type",             [](substitute::DataSet& d) { d.device.deviceType = 9; },
         "device type 9"     },
        {"another device revision",         [](substitute::DataSet& d) { d.device.deviceRevision = 6; },
         "device revision 6" },
        {"another manufacturer",            [](substitute::DataSet& d) { d.device.manufacturer = 42; },
         "manufacturer id 42"},
        {"another description",             [](substitute::DataSet& d) { d.description.deviceRevision = 8; },
         "device revision 8" },
        {"another device of the same type", [](substitute::DataSet& d) { d.device.deviceId = 7; },
         "device id 000007"  },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bench per case, so an earlier case cannot leave the device changed.
        live::Bench bench;
        substitute::DataSet data = substitute::upload(bench.host);
        c.change(data);
        bench.device.setNumber("lower_range_value", 0.75);
        try {
            substitute::download(bench.host, data);
            // Reached only if download returned without throwing; another exception type would end
            // the test with an error.
            ADD_FAILURE() << "downloaded";
        } catch (const substitute::DataSetRefused& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.named), std::string::npos) << message;
            EXPECT_NE(message.find("manufacturer id 17, device type 7, device revision 7"),
                      std::string::npos)
                << message;
        }
        // Nothing was written before the refusal.
        EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
    }
}

TEST(DataSetLive, AnotherDeviceOfTheSameTypeTakesTheDataSetWhenAskedFor) {
    live::Bench bench;
    substitute::DataSet data = substitute::upload(bench.host);
    data.device.deviceId = 7;
    bench.device.setNumber("lower_range_value", 0.75);
    substitute::DownloadOptions options;
    // toOtherDevice lets a data set whose device id differs be written; lower_range_value returns
    // to its uploaded 0.0.
    options.toOtherDevice = true;
    const auto report = substitute::download(bench.host, data, options);
    EXPECT_TRUE(report.aborted.empty());
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.0);
}

TEST(DataSetLive, AFailedLinkMarksTheRestWithoutAskingAgain) {
    live::Bench bench;
    // A channel that fails every transaction after the identity was asked.
    struct Dead final : hartlink::Channel {
        explicit Dead(hartlink::Channel& d) : device(d) {}
        hart::Frame transact(const hart::Frame& request) override {
            // Command 0 passes, so the identity is read. Every other request throws and is
            // counted.
            if (request.command != 0) {
                ++asked;
                throw hartlink::LinkError("no answer within 1000 ms");
            }
            return device.transact(request);
        }
        hartlink::Channel& device;
        int asked = 0;
    } dead(bench.channel);
    bench.host.attach(dead, bench.device.longAddress());
    const substitute::DataSet data = substitute::upload(bench.host);
    // One failed request only: the upload marks all values not read with the link error as their
    // reason and asks nothing more.
    EXPECT_EQ(dead.asked, 1);
    EXPECT_EQ(data.notRead().size(), data.values.size());
    for (const auto* v : data.notRead()) {
        EXPECT_NE(host::toUtf8(v->reason).find("no answer within 1000 ms"), std::string::npos)
            << host::toUtf8(v->name);
    }
}

TEST(DataSetLive, ALinkThatFailsMidDownloadLeavesTheDeviceLockedAgain) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host);
    bench.device.setNumber("security_locking", 77); // a lock the pre-download hook opens
    // Fails the third write of a data value: the unlock (parameter 153) passes.
    struct FailingWrites final : hartlink::Channel {
        explicit FailingWrites(hartlink::Channel& d) : device(d) {}
        hart::Frame transact(const hart::Frame& request) override {
            // Writes of security_locking through command 145 are the unlock and relock, and are
            // not counted.
            const bool unlockOrRelock =
                request.command == 145 && request.count > 0 &&
                request.bytes[0] == dd::number(dd::Parameter::security_locking);
            // Through short-circuit evaluation, writes is incremented only for data writes, so the
            // third data write throws.
            if (request.command == 145 && !unlockOrRelock && ++writes == 3) {
                throw hartlink::LinkError("no answer within 1000 ms");
            }
            return device.transact(request);
        }
        hartlink::Channel& device;
        int writes = 0;
    } failing(bench.channel);
    bench.host.attach(failing, bench.device.longAddress());
    // The link error leaves download as a LinkError, and the device afterwards holds its original
    // lock value 77.
    EXPECT_THROW(substitute::download(bench.host, data), hartlink::LinkError);
    EXPECT_EQ(bench.device.number("security_locking"), 77);
}

} // namespace
