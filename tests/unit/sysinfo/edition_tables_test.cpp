// The family and edition words: one table of cases per decision table of the detection.
#include <gtest/gtest.h>

#include <vector>

#include "unit/sysinfo/edition_test_support.h"

namespace tilo {
namespace {

using fake::FakeWindows;
using namespace test;

constexpr int kSmTabletPc = 86, kSmMediaCenter = 87, kSmStarter = 88, kSmServerR2 = 89;

// Every console command run by the detection is the system's "ver", and it leaves nothing open.
void ExpectVerRunsAndCleansUp(FakeWindows& windows, std::size_t expectedRuns, const std::string& row) {
    ASSERT_EQ(windows.processes.runs.size(), expectedRuns) << row;
    for (const auto& run : windows.processes.runs)
        EXPECT_EQ(run.commandLine, "\"" + kSystemCmd + "\" /d /c ver") << row;
    EXPECT_EQ(windows.processes.OpenPipeEndCount(), 0) << row;
    EXPECT_EQ(windows.files.OpenHandleCount(), 0) << row;
}

TEST(WindowsEditionTable1, NineXFamilyWords) {
    static const struct {
        std::uint32_t major, minor, build;
        const char* csd;
        const char* description;
    } cases[] = {
        // Windows 95 and its service releases: the low word of the build, then the CSD letter (index 1)
        {4, 0, 1111, "", "Microsoft Windows 95 OSR 2.0"},
        {4, 3, 1111, "", "Microsoft Windows 95 OSR 2.0"},
        {4, 0, 0x04000457, " B", "Microsoft Windows 95 OSR 2.0"},  // 9x keeps the version in the high word
        {4, 0, 1212, "", "Microsoft Windows 95 OSR 2.1"},
        {4, 0, 1213, " C", "Microsoft Windows 95 OSR 2.1"},
        {4, 0, 1214, " C", "Microsoft Windows 95 OSR 2.5"},
        {4, 3, 0x040004BE, "xC", "Microsoft Windows 95 OSR 2.5"},
        {4, 0, 1214, " c", "Microsoft Windows 95 OSR 2.1"},  // compared case-sensitively
        {4, 0, 1214, "C", "Microsoft Windows 95 OSR 2.1"},   // the letter is the second character
        {4, 0, 1214, "", "Microsoft Windows 95 OSR 2.1"},
        {4, 0, 1081, " C", "Microsoft Windows 95 OSR 2.x"},
        {4, 3, 1300, "", "Microsoft Windows 95 OSR 2.x"},
        {4, 0, 1080, " A", "Microsoft Windows 95 OSR 1"},
        {4, 0, 950, " W", "Microsoft Windows 95 OSR 1"},
        {4, 0, 0x040003B6, " A", "Microsoft Windows 95 OSR 1"},
        {4, 0, 950, " a", "Microsoft Windows 95"},
        {4, 0, 950, " B", "Microsoft Windows 95"},
        {4, 0, 1080, "", "Microsoft Windows 95"},
        // Windows 98: the whole build number, or the letter A or B
        {4, 10, 1998, "", "Microsoft Windows 98"},
        {4, 10, 2222, "", "Microsoft Windows 98 SE"},
        {4, 10, 0x040A08AE, "", "Microsoft Windows 98"},  // low word 2222, whole number not
        {4, 10, 0x040A08AE, " A ", "Microsoft Windows 98 SE"},
        {4, 10, 1998, " B", "Microsoft Windows 98 SE"},
        {4, 10, 1998, " C", "Microsoft Windows 98"},
        // the rest
        {4, 90, 3000, "", "Microsoft Windows Millennium"},
        {4, 1, 1111, "", "Microsoft Windows Unknown 9x"},
        {4, 11, 2222, " A", "Microsoft Windows Unknown 9x"},
        {3, 0, 1111, "", "Microsoft Windows Unknown 9x"},
        {5, 10, 2222, "", "Microsoft Windows Unknown 9x"},
    };
    for (const auto& row : cases) {
        const std::string name = std::to_string(row.major) + "." + std::to_string(row.minor) + " build " +
                                 std::to_string(row.build) + " csd \"" + row.csd + "\"";
        FakeWindows windows;
        ReportVersion(windows, 1, row.major, row.minor, row.build, row.csd, 0, 0, false);
        PrintsBanner(windows, nullptr);
        const WindowsEdition edition = Detect(windows);
        EXPECT_TRUE(edition.succeeded) << name;
        EXPECT_EQ(edition.description, row.description) << name;
        EXPECT_EQ(edition.servicePack, row.csd) << name;
        EXPECT_TRUE(windows.registry.opens.empty()) << name << ": no edition word on 9x";
    }
}

TEST(WindowsEditionTable2, NtFamilyWords) {
    static const struct {
        std::uint32_t major, minor;
        std::uint8_t type;
        std::uint16_t suite, architecture;
        bool serverR2;
        const char* banner;  // nullptr: the "ver" banner must not be needed
        const char* description;
    } cases[] = {
        // NT 3 and 4
        {3, 51, 1, 0, 0, false, nullptr, "Microsoft Windows NT Unknown Workstation"},
        {4, 0, 1, 0, 0, false, nullptr, "Microsoft Windows NT Workstation"},
        {4, 0, 3, 0, 0, false, nullptr, "Microsoft Windows NT Server 4.0"},
        // 5.x
        {5, 0, 1, 0, 0, false, nullptr, "Microsoft Windows 2000 Professional"},
        {5, 1, 1, 0, 0, false, nullptr, "Microsoft Windows XP Professional"},
        {5, 2, 3, 0, 0, true, nullptr, "Microsoft Windows Server 2003 R2 Standard"},
        {5, 2, 3, 0x2000, 0, true, nullptr, "Microsoft Windows Server 2003 R2 Standard"},
        {5, 2, 3, 0x2000, 0, false, nullptr, "Microsoft Windows Storage Server 2003 Standard"},
        {5, 2, 3, 0x2002, 0, false, nullptr, "Microsoft Windows Server 2003 Enterprise"},
        {5, 2, 1, 0, 9, false, nullptr, "Microsoft Windows XP Professional x64"},
        {5, 2, 1, 0, 0, false, nullptr, "Microsoft Windows Server 2003 Professional"},
        {5, 2, 3, 0, 9, false, nullptr, "Microsoft Windows Server 2003 Standard x64"},
        {5, 3, 1, 0, 0, false, nullptr, "Microsoft Windows Unknown version Professional"},
        {5, 7, 3, 0, 0, false, nullptr, "Microsoft Windows Unknown version Unknown Server"},
        // 6.x without a product name: the family word stays, the bitness word follows its blank
        {6, 0, 1, 0, 0, false, nullptr, "Microsoft Windows Vista  32-bit"},
        {6, 0, 3, 0, 9, false, nullptr, "Microsoft Windows Server 2008  64-bit"},
        {6, 0, 2, 0, 6, false, nullptr, "Microsoft Windows Server 2008 "},
        {6, 1, 1, 0, 9, false, nullptr, "Microsoft Windows 7  64-bit"},
        {6, 1, 3, 0, 0, false, nullptr, "Microsoft Windows Server 2008 R2  32-bit"},
        {6, 2, 1, 0, 9, false, "\r\nMicrosoft Windows [Version 6.2.9200]\r\n", "Microsoft Windows 8  64-bit"},
        {6, 3, 1, 0, 9, false, nullptr, "Microsoft Windows 8.1  64-bit"},
        {6, 3, 3, 0, 9, false, nullptr, "Microsoft Windows Server 2012 R2  64-bit"},
        {6, 4, 1, 0, 9, false, nullptr, "Microsoft Windows  64-bit"},
        {6, 9, 3, 0, 12, false, nullptr, "Microsoft Windows "},
        // 10.x
        {10, 0, 1, 0, 9, false, nullptr, "Microsoft Windows 10 Unknown Workstation"},
        {10, 0, 3, 0, 9, false, nullptr, "Microsoft Windows Server 2016 Unknown Server"},
        {10, 1, 1, 0, 9, false, nullptr, "Microsoft Windows Unknown Workstation"},
        // major versions without a row read the number out of the banner
        {0, 0, 3, 0, 0, false, "Microsoft Windows [Version 0.5]", "Microsoft Windows Server 0 Unknown Server"},
        {2, 1, 1, 0, 0, false, "Microsoft Windows [Version 2.1]", "Microsoft Windows 2 Unknown Workstation"},
        {7, 0, 1, 0, 9, false, "\r\nMicrosoft Windows [Version 7.0.1]\r\n", "Microsoft Windows 7 Unknown Workstation"},
        {9, 2, 1, 0, 9, false, "Microsoft Windows [Version 9.2]", "Microsoft Windows 9 Unknown Workstation"},
        {11, 0, 2, 0, 9, false, "Microsoft Windows [Version 11.0.1]",
         "Microsoft Windows Server 11 Unknown Domain controller"},
    };
    for (const auto& row : cases) {
        const std::string name = std::to_string(row.major) + "." + std::to_string(row.minor) + " type " +
                                 std::to_string(row.type) + " suite " + std::to_string(row.suite) + " arch " +
                                 std::to_string(row.architecture);
        FakeWindows windows;
        ReportVersion(windows, 2, row.major, row.minor, 100, "", row.suite, row.type);
        windows.system.architecture = row.architecture;
        if (row.serverR2) windows.system.metrics[kSmServerR2] = 1;
        PrintsBanner(windows, row.banner);
        EXPECT_EQ(Detect(windows).description, row.description) << name;
        ExpectVerRunsAndCleansUp(windows, row.banner ? 1 : 0, name);
        EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << name;
    }
}

TEST(WindowsEditionTable3, BannerMarkersFor62) {
    static const struct {
        std::uint8_t type;
        const char* banner;
        const char* description;
    } cases[] = {
        {1, "\r\nMicrosoft Windows [Version 6.2.9200]\r\n", "Microsoft Windows 8  64-bit"},
        {3, "\r\nMicrosoft Windows [Version 6.2.9200]\r\n", "Microsoft Windows Server 2012  64-bit"},
        {1, "\r\nMicrosoft Windows [Version 6.3.9600]\r\n", "Microsoft Windows 8.1  64-bit"},
        {2, "\r\nMicrosoft Windows [Version 6.3.9600]\r\n", "Microsoft Windows Server 2012 R2  64-bit"},
        {1, "\r\nMicrosoft Windows [Version 10.0.19045.3803]\r\n", "Microsoft Windows 10  64-bit"},
        {1, "\r\nMicrosoft Windows [Version 10.0.22631.2861]\r\n", "Microsoft Windows 10  64-bit"},
        {3, "\r\nMicrosoft Windows [Version 10.0.20348.587]\r\n", "Microsoft Windows Server 10  64-bit"},
        // markers are tried in their order, not by where they stand
        {1, "Build 10 of Version 6.3.9600", "Microsoft Windows 8.1  64-bit"},
        {3, "Version 6.3 (was 6.2)", "Microsoft Windows Server 2012  64-bit"},
        // no marker (each needs its leading blank): the generic rule
        {1, "Microsoft Windows [Version:6.2.9200]", "Microsoft Windows 6  64-bit"},
        {3, "Microsoft Windows [Version 12.1.5]", "Microsoft Windows Server 12  64-bit"},
        // no number: the family word is only its blank
        {1, "", "Microsoft Windows   64-bit"},
        {3, "", "Microsoft Windows Server   64-bit"},
    };
    for (const auto& row : cases) {
        const std::string name = std::string("type ") + std::to_string(row.type) + " banner \"" + row.banner + "\"";
        FakeWindows windows;
        ReportVersion(windows, 2, 6, 2, 9200, "", 0, row.type);
        windows.system.architecture = 9;
        PrintsBanner(windows, row.banner);
        EXPECT_EQ(Detect(windows).description, row.description) << name;
        ExpectVerRunsAndCleansUp(windows, 1, name);
    }
}

TEST(WindowsEditionTable3, WithoutABannerOnlyTheGenericWordsRemain) {
    // No system folder to find the interpreter in, or it does not start: the banner is empty or one line break.
    for (const bool noSystemFolder : {true, false}) {
        for (const std::uint8_t type : {1, 3}) {
            FakeWindows windows;
            ReportVersion(windows, 2, 6, 2, 9200, "", 0, type);
            windows.system.architecture = 0;
            PrintsBanner(windows, " 6.3");
            if (noSystemFolder)
                windows.system.systemDirectory.clear();
            else
                windows.processes.processesStart = false;
            EXPECT_EQ(Detect(windows).description,
                      type == 1 ? "Microsoft Windows   32-bit" : "Microsoft Windows Server   32-bit")
                << "no system folder " << noSystemFolder << " type " << int{type};
            EXPECT_EQ(windows.processes.runs.size(), noSystemFolder ? 0u : 1u);
        }
    }
}

TEST(WindowsEditionGenericRule, NumberAfterIonUpToTheFirstDot) {
    static const struct {
        std::uint8_t type;
        const char* banner;
        const char* familyWord;
    } cases[] = {
        {1, "\r\nMicrosoft Windows [Version 11.0.26100]\r\n", "11 "},
        {3, "\r\nMicrosoft Windows [Version 11.0.26100]\r\n", "Server 11 "},
        {1, "Microsoft Windows [Version 100.2]", "100 "},
        // Start is "ion" + 4 whatever follows it; without "ion" it is 4
        {1, "Edition Version 7.1", "Version 7 "},
        {1, "Microsoft Windows 7.5", "rosoft Windows 7 "},
        // the banner's first dot: at or before Start, or none, gives nothing
        {1, "Version .5", " "},
        {3, "1.0 Version 7", "Server  "},
        {1, "Version 7", " "},
        {1, "", " "},
        // a localized banner, converted from the OEM code page before it is read ("Версия" has no "ion")
        {1, "Microsoft Windows [\x82\xA5\xE0\xE1\xA8\xEF 11.0.1]", "rosoft Windows [Версия 11 "},
    };
    for (const auto& row : cases) {
        const std::string name = std::string("type ") + std::to_string(row.type) + " banner \"" + row.banner + "\"";
        FakeWindows windows;
        ReportVersion(windows, 2, 11, 0, 1, "", 0, row.type);
        PrintsBanner(windows, row.banner);
        const std::string edition = row.type == 1 ? "Unknown Workstation" : "Unknown Server";
        EXPECT_EQ(Detect(windows).description, "Microsoft Windows " + std::string(row.familyWord) + edition) << name;
        ExpectVerRunsAndCleansUp(windows, 1, name);
    }
}

TEST(WindowsEditionTable4, EditionWords) {
    static const struct {
        std::uint32_t major, minor;
        std::uint8_t type;
        std::uint16_t suite, architecture;
        std::vector<int> metricsSet;
        const char* description;
    } cases[] = {
        // workstations
        {4, 0, 1, 0, 0, {}, "Microsoft Windows NT Workstation"},
        {5, 2, 1, 0, 9, {kSmStarter}, "Microsoft Windows XP Professional x64"},
        {5, 1, 1, 0x0240, 0, {kSmStarter, kSmMediaCenter, kSmTabletPc}, "Microsoft Windows XP Starter"},
        {5, 1, 1, 0x0240, 0, {kSmMediaCenter, kSmTabletPc}, "Microsoft Windows XP Media Center"},
        {5, 1, 1, 0x0240, 0, {kSmTabletPc}, "Microsoft Windows XP Tablet PC"},
        {5, 1, 1, 0x0240, 0, {}, "Microsoft Windows XP Home"},
        {5, 1, 1, 0x0040, 0, {}, "Microsoft Windows XP Embedded"},
        {5, 1, 1, 0x0100, 0, {}, "Microsoft Windows XP Professional"},
        {5, 0, 1, 0x0002, 0, {}, "Microsoft Windows 2000 Professional"},
        {5, 2, 1, 0, 0, {kSmStarter}, "Microsoft Windows Server 2003 Starter"},
        {3, 51, 1, 0, 0, {}, "Microsoft Windows NT Unknown Workstation"},
        {10, 0, 1, 0, 9, {kSmMediaCenter}, "Microsoft Windows 10 Unknown Workstation"},
        // servers and domain controllers
        {4, 0, 3, 0x0002, 0, {}, "Microsoft Windows NT Server 4.0 Enterprise"},
        {4, 0, 2, 0x0080, 0, {}, "Microsoft Windows NT Server 4.0"},
        {5, 0, 3, 0x0082, 0, {}, "Microsoft Windows 2000 Datacenter Server"},
        {5, 0, 2, 0x0002, 0, {}, "Microsoft Windows 2000 Advanced Server"},
        {5, 0, 3, 0x0400, 0, {kSmStarter}, "Microsoft Windows 2000 Server"},
        {5, 1, 3, 0x0002, 0, {}, "Microsoft Windows XP Unknown Server"},
        {5, 1, 2, 0, 0, {}, "Microsoft Windows XP Unknown Domain controller"},
        {5, 3, 3, 0, 0, {}, "Microsoft Windows Unknown version Unknown Server"},
        {3, 51, 3, 0x0002, 0, {}, "Microsoft Windows NT Unknown Server"},
        {10, 0, 2, 0, 9, {}, "Microsoft Windows Server 2016 Unknown Domain controller"},
        // other product types
        {5, 1, 0, 0x0200, 0, {kSmStarter}, "Microsoft Windows XP Unknown"},
        {4, 0, 0, 0, 0, {}, "Microsoft Windows NT Unknown"},
        {5, 0, 4, 0x0080, 0, {}, "Microsoft Windows 2000 Unknown"},
        {5, 2, 255, 0, 9, {}, "Microsoft Windows Server 2003 Unknown"},
    };
    for (const auto& row : cases) {
        const std::string name = std::to_string(row.major) + "." + std::to_string(row.minor) + " type " +
                                 std::to_string(row.type) + " suite " + std::to_string(row.suite) + " arch " +
                                 std::to_string(row.architecture);
        FakeWindows windows;
        ReportVersion(windows, 2, row.major, row.minor, 100, "", row.suite, row.type);
        windows.system.architecture = row.architecture;
        for (const int metric : row.metricsSet) windows.system.metrics[metric] = 1;
        PrintsBanner(windows, nullptr);
        EXPECT_EQ(Detect(windows).description, row.description) << name;
        EXPECT_TRUE(windows.registry.opens.empty()) << name << ": the extended query needs no ProductOptions";
    }
}

TEST(WindowsEditionTable5, Server2003EditionsByProcessor) {
    static const struct {
        std::uint8_t type;
        std::uint16_t suite, architecture;
        const char* description;
    } cases[] = {
        // x86: bit tests first, then the equality test for Web
        {3, 0x4082, 0, "Microsoft Windows Server 2003 Computer Cluster"},
        {3, 0x0482, 0, "Microsoft Windows Server 2003 Datacenter"},
        {3, 0x0402, 0, "Microsoft Windows Server 2003 Enterprise"},
        {3, 0x0400, 0, "Microsoft Windows Server 2003 Web"},
        {2, 0x0400, 0, "Microsoft Windows Server 2003 Web"},
        {3, 0x0410, 0, "Microsoft Windows Server 2003 Standard"},
        {3, 0x0000, 0, "Microsoft Windows Server 2003 Standard"},
        {3, 0x2000, 0, "Microsoft Windows Storage Server 2003 Standard"},
        // Itanium
        {3, 0x0082, 6, "Microsoft Windows Server 2003 Datacenter for Itanium-based Systems"},
        {2, 0x0002, 6, "Microsoft Windows Server 2003 Enterprise for Itanium-based Systems"},
        {3, 0x4000, 6, "Microsoft Windows Server 2003 Standard Itanium-based"},
        {3, 0x0400, 6, "Microsoft Windows Server 2003 Standard Itanium-based"},
        // x64
        {3, 0x0082, 9, "Microsoft Windows Server 2003 Datacenter x64"},
        {3, 0x0002, 9, "Microsoft Windows Server 2003 Enterprise x64"},
        {3, 0x4400, 9, "Microsoft Windows Server 2003 Standard x64"},
        // any other processor: its number in upper-case hexadecimal without leading zeros
        {3, 0x0080, 12, "Microsoft Windows Server 2003 Unknown on Architecture 0xC"},
        {3, 0x0000, 5, "Microsoft Windows Server 2003 Unknown on Architecture 0x5"},
        {2, 0x0000, 16, "Microsoft Windows Server 2003 Unknown on Architecture 0x10"},
        {3, 0x0000, 0xFFFF, "Microsoft Windows Server 2003 Unknown on Architecture 0xFFFF"},
    };
    for (const auto& row : cases) {
        const std::string name = "type " + std::to_string(row.type) + " suite " + std::to_string(row.suite) +
                                 " arch " + std::to_string(row.architecture);
        FakeWindows windows;
        ReportVersion(windows, 2, 5, 2, 3790, "", row.suite, row.type);
        windows.system.architecture = row.architecture;
        PrintsBanner(windows, nullptr);
        EXPECT_EQ(Detect(windows).description, row.description) << name;
    }
}

}  // namespace
}  // namespace tilo
