// The description as start-up gets it: the service-pack text, the 64-bit flag, failures, and the "ver"
// banner fetched only where it can change the result.
#include <gtest/gtest.h>

#include "unit/sysinfo/edition_test_support.h"

namespace tilo {
namespace {

using fake::FakeWindows;
using namespace test;

TEST(DescribeWindows, ServicePackTextIsTrimmedForTheEmptinessTestOnly) {
    static const struct {
        std::uint32_t platform, major, minor, build;
        const char* csd;
        const char* result;
    } cases[] = {
        {2, 5, 1, 2600, "", "Microsoft Windows XP Professional"},
        {2, 5, 1, 2600, "Service Pack 3", "Microsoft Windows XP Professional Service Pack 3"},
        {2, 5, 1, 2600, "   ", "Microsoft Windows XP Professional"},
        {2, 5, 1, 2600, "\t\r\n \x01", "Microsoft Windows XP Professional"},
        {2, 5, 1, 2600, "\x7F", "Microsoft Windows XP Professional"},
        {2, 5, 1, 2600, " Service Pack 3\t", "Microsoft Windows XP Professional  Service Pack 3\t"},
        {2, 5, 1, 2600, "\xA0", "Microsoft Windows XP Professional \xA0"},  // a byte above 0x7F is no blank
        // a 9x CSD text that begins with a blank goes in as it stands: two blanks
        {1, 4, 10, 2222, " A ", "Microsoft Windows 98 SE  A "},
        {1, 4, 0, 1214, " C", "Microsoft Windows 95 OSR 2.5  C"},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        ReportVersion(windows, row.platform, row.major, row.minor, row.build, row.csd, 0, 1, row.platform == 2);
        windows.system.architecture = 0;
        PrintsBanner(windows, nullptr);
        bool is64BitWindows = true;
        EXPECT_EQ(Describe(windows, is64BitWindows), row.result) << "csd \"" << row.csd << "\"";
        EXPECT_FALSE(is64BitWindows) << "written on success";
    }
}

TEST(DescribeWindows, SixtyFourBitOnlyWithBlankSixFour) {
    static const struct {
        std::uint32_t major, minor;
        std::uint8_t type;
        std::uint16_t suite, architecture;
        const char* productName;  // nullptr: none
        const char* banner;
        const char* result;
        bool is64BitWindows;
    } cases[] = {
        // the x64 editions of 5.2 say "x64", not " 64"
        {5, 2, 1, 0, 9, nullptr, nullptr, "Microsoft Windows XP Professional x64 Service Pack 2", false},
        {5, 2, 3, 0, 9, nullptr, nullptr, "Microsoft Windows Server 2003 Standard x64 Service Pack 2", false},
        {5, 2, 3, 0x0002, 9, nullptr, nullptr, "Microsoft Windows Server 2003 Enterprise x64 Service Pack 2", false},
        {5, 2, 3, 0x0080, 9, nullptr, nullptr, "Microsoft Windows Server 2003 Datacenter x64 Service Pack 2", false},
        // 6.x: the bitness word
        {6, 2, 1, 0, 9, "Windows 10 Pro", nullptr, "Windows 10 Pro 64-bit Service Pack 2", true},
        {6, 2, 1, 0, 9, nullptr, "\r\nMicrosoft Windows [Version 10.0.22631.2861]\r\n",
         "Microsoft Windows 10  64-bit Service Pack 2", true},
        {6, 1, 1, 0, 0, "Windows 7 Professional", nullptr, "Windows 7 Professional 32-bit Service Pack 2", false},
        {6, 1, 1, 0, 6, nullptr, nullptr, "Microsoft Windows 7  Service Pack 2", false},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        ReportVersion(windows, 2, row.major, row.minor, 3790, "Service Pack 2", row.suite, row.type);
        windows.system.architecture = row.architecture;
        if (row.productName) SetProductName(windows, row.productName);
        PrintsBanner(windows, row.banner);
        bool is64BitWindows = !row.is64BitWindows;
        EXPECT_EQ(Describe(windows, is64BitWindows), row.result);
        EXPECT_EQ(is64BitWindows, row.is64BitWindows) << row.result;
    }
}

TEST(DescribeWindows, UnknownLeavesTheFlagAlone) {
    static const struct {
        bool extendedAnswers, plainAnswers;
        std::uint32_t platform;
        std::vector<std::uint32_t> querySizes;
    } cases[] = {
        {false, false, 2, {156, 148}},
        {true, true, 0, {156}},
        {true, true, 3, {156}},
        {false, true, 0, {156, 148}},
        {false, true, 3, {156, 148}},
    };
    for (const auto& row : cases) {
        for (const bool before : {false, true}) {
            FakeWindows windows;
            const OsVersionInfo info{6, 1, 7601, row.platform, "Service Pack 1", 0, 1};
            if (row.extendedAnswers) windows.system.extendedVersion = info;
            if (row.plainAnswers) windows.system.plainVersion = info;
            SetProductName(windows, "Windows 7 Professional");
            PrintsBanner(windows, nullptr);
            bool is64BitWindows = before;
            EXPECT_EQ(Describe(windows, is64BitWindows), "unknown") << "platform " << row.platform;
            EXPECT_EQ(is64BitWindows, before) << "platform " << row.platform;
            EXPECT_EQ(windows.system.versionQuerySizes, row.querySizes) << "platform " << row.platform;
            EXPECT_TRUE(windows.registry.opens.empty()) << "platform " << row.platform;
            EXPECT_FALSE(Detect(windows).succeeded);
        }
    }
}

TEST(DetectWindowsEdition, PlainQueryWhenTheExtendedOneFails) {
    FakeWindows windows;
    ReportVersion(windows, 2, 5, 0, 2195, "Service Pack 4", 0x0080, 3, false);
    windows.registry.SetString(kHkeyLocalMachine, kProductOptionsKey, "ProductType", "ServerNT");
    PrintsBanner(windows, nullptr);
    const WindowsEdition edition = Detect(windows);
    EXPECT_TRUE(edition.succeeded);
    // Suite mask and product type are not in the plain structure: no "Datacenter", the ProductOptions word.
    EXPECT_EQ(edition.description, "Microsoft Windows 2000 Advanced Server");
    EXPECT_EQ(edition.servicePack, "Service Pack 4");
    EXPECT_EQ(windows.system.versionQuerySizes, (std::vector<std::uint32_t>{156, 148}));
}

// Every kind of NT system, with two banners that lead to different family words wherever the banner is
// read: a console command runs exactly where the banner changes the result, and never twice. That is
// 6.2 and the major versions without a row of their own, unless the product name replaces the family word.
TEST(DescribeWindows, RunsVerOnlyWhereTheBannerDecides) {
    const char* const banners[] = {"\r\nMicrosoft Windows [Version 6.3.9600]\r\n",
                                   "\r\nMicrosoft Windows [Version 10.0.19045]\r\n"};
    for (std::uint32_t major = 0; major <= 12; ++major) {
        for (std::uint32_t minor = 0; minor <= 4; ++minor) {
            for (const std::uint8_t type : {1, 3}) {
                for (const bool extended : {true, false}) {
                    for (const bool productName : {true, false}) {
                        std::string results[2];
                        std::size_t runs[2];
                        for (int b = 0; b < 2; ++b) {
                            FakeWindows windows;
                            ReportVersion(windows, 2, major, minor, 9200, "", 0, type, extended);
                            if (productName) SetProductName(windows, "Windows 10 Pro");
                            PrintsBanner(windows, banners[b]);
                            bool is64BitWindows = false;
                            results[b] = Describe(windows, is64BitWindows);
                            runs[b] = windows.processes.runs.size();
                        }
                        const std::string name = std::to_string(major) + "." + std::to_string(minor) + " type " +
                                                 std::to_string(type) + " extended " + std::to_string(extended) +
                                                 " product name " + std::to_string(productName);
                        EXPECT_EQ(runs[0], runs[1]) << name;
                        EXPECT_LE(runs[0], 1u) << name;
                        EXPECT_EQ(runs[0] == 1, results[0] != results[1]) << name << ": " << results[0];
                        const bool knownMajor = (major >= 3 && major <= 6) || major == 10;
                        const bool familyWordNeeded = !(extended && major == 6 && productName);
                        const bool bannerNeeded = familyWordNeeded && (!knownMajor || (major == 6 && minor == 2));
                        EXPECT_EQ(runs[0], bannerNeeded ? 1u : 0u) << name;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tilo
