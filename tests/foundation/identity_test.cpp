/*
 * Tests the fixed identity answers of component::KernelInformation: menu entry names by number,
 * constant texts, the icons and the folder of the component library. Each test builds its own
 * KernelInformation and compares the answers with literal expected values. decodeIcon is also
 * called directly on short byte arrays to check that data it cannot use makes it throw
 * host::Error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "component/kernel_information.h"
#include "host/error.h"

namespace {

// Numbers 1 to 12 have table rows; 4 and 5 share a name, and 7 to 10 have empty names. Numbers
// outside 1 to 12, down to INT_MIN and up to INT_MAX, must also give empty text.
TEST(Identity, StandardMenuEntriesFollowTheTable) {
    const component::KernelInformation info;
    const std::pair<std::int32_t, std::u16string_view> cases[] = {
        {1,       u"UploadMenuDTM"         },
        {2,       u"menu_Print_Offline"    },
        {3,       u"menu_Print_Online"     },
        {4,       u"menuObserveTrend"      },
        {5,       u"menuObserveTrend"      },
        {6,       u"__QMX__status_display" },
        {7,       u""                      },
        {8,       u""                      },
        {9,       u""                      },
        {10,      u""                      },
        {11,      u"menu_Simulation"       },
        {12,      u"__QMX__connection_menu"},
        {0,       u""                      },
        {13,      u""                      },
        {-1,      u""                      },
        {-4,      u""                      },
        {INT_MIN, u""                      },
        {INT_MAX, u""                      },
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(info.StdMenuEntry(id), name) << "MenuId " << id;
    }
}

TEST(Identity, ConstantAnswersKeepTheirExactTexts) {
    const component::KernelInformation info;
    EXPECT_EQ(info.ManufacturerName(), u"Varnholt");
    EXPECT_EQ(info.DeviceName(), u"Tessaro S / QTx x3x / V7.1");
    EXPECT_EQ(info.DeviceDescription(), u"Pressure (Absolute/Relative)");
    EXPECT_EQ(info.ExternalHelpFile(), u"");
    EXPECT_EQ(info.ServerName(), u"QMXVRS_V11070702.dll");
    EXPECT_EQ(info.GetLocalVersion(), u" 1.4.188.39");
    // The extended menu has no entries: every index tried, negative ones included, gives empty
    // text.
    for (std::int32_t index : {0, 1, 12, -1}) {
        EXPECT_EQ(info.ExtMenuEntry(index), u"");
    }
}

TEST(Identity, ExtMenuDescriptionLeavesItsArgumentsAlone) {
    const component::KernelInformation info;
    // The arguments are filled with recognisable values first, so that any write through the
    // reference parameters would show.
    std::int32_t application = 4711;
    std::u16string name = u"caller's name";
    std::u16string description = u"caller's text";
    info.GetExtMenuDescription(3, application, name, description);
    EXPECT_EQ(application, 4711);
    EXPECT_EQ(name, u"caller's name");
    EXPECT_EQ(description, u"caller's text");
}

TEST(Identity, IconsAreTwentyFourBitPicturesOfTheStatedSizes) {
    const component::KernelInformation info;
    const auto maker = info.ManufacturerIcon();
    const auto device = info.DeviceIcon();
    EXPECT_EQ(maker.width, 32);
    EXPECT_EQ(maker.height, 32);
    EXPECT_EQ(device.width, 48);
    EXPECT_EQ(device.height, 48);
    for (const auto* p : {&maker, &device}) {
        EXPECT_EQ(p->bitsPerPixel, 24);
        // Three bytes per pixel with no padding: the 32 by 32 icon holds 3072 bytes and the 48 by
        // 48 one holds 6912.
        EXPECT_EQ(p->pixels.size(), static_cast<std::size_t>(p->width * p->height * 3));
    }
    // Checks that the two icons have different pixel data, so the same picture was not handed out
    // twice.
    EXPECT_NE(maker.pixels, device.pixels);
}

TEST(Identity, BrokenIconDataIsRefusedNotRead) {
    // Eight bytes, too few to hold any pixels; decodeIcon must throw instead of reading past the
    // end of the array.
    const std::uint8_t truncated[] = {0, 0, 1, 0, 1, 0, 32, 32};
    EXPECT_THROW(component::decodeIcon(truncated), host::Error);
    const std::uint8_t notAnIcon[] = {'B', 'M', 0, 0, 0, 0, 0, 0};
    EXPECT_THROW(component::decodeIcon(notAnIcon), host::Error);
}

TEST(Identity, ServerPathIsTheFolderOfTheComponentLibrary) {
    const component::KernelInformation info;
    // ServerPath is UTF-16 text, so it is converted to UTF-8 before std::filesystem uses it.
    const std::filesystem::path folder(host::toUtf8(info.ServerPath()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The folder must contain the library file, named as ServerName with a lib prefix and a .so
    // ending.
    EXPECT_TRUE(std::filesystem::exists(folder / "libQMXVRS_V11070702.so"));
    // The path is given without a trailing separator.
    EXPECT_NE(folder.string().back(), '/');
}

} // namespace
