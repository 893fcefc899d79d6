// The registry values that name the product: "ProductName" on NT 6.x, ProductOptions where only the plain
// version query answers, and the NT 4.0 Service Pack 6a hotfix key.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>

#include "unit/sysinfo/edition_test_support.h"

namespace tilo {
namespace {

using fake::FakeRegistry;
using fake::FakeWindows;
using namespace test;

std::size_t OpensOf(const FakeWindows& windows, const std::string& path, std::uint32_t access) {
    std::size_t count = 0;
    for (const auto& open : windows.registry.opens)
        if (open.path == path) {
            EXPECT_EQ(open.root, kHkeyLocalMachine) << path;
            EXPECT_EQ(open.access, access) << path;
            EXPECT_FALSE(open.create) << path;
            ++count;
        }
    return count;
}

TEST(WindowsEditionProductName, ReplacesPrefixAndFamilyWordOn6x) {
    static const struct {
        std::uint32_t minor;
        std::uint8_t type;
        std::uint16_t architecture;
        const char* csd;
        const char* productName;
        const char* result;
        bool is64BitWindows;
    } cases[] = {
        // 6.2 is what Windows 10 and 11 report to us; the product name makes the banner unnecessary
        {2, 1, 9, "", "Windows 10 Pro", "Windows 10 Pro 64-bit", true},
        {2, 1, 0, "", "Windows 10 Home", "Windows 10 Home 32-bit", false},
        {2, 3, 9, "", "Windows Server 2022 Datacenter", "Windows Server 2022 Datacenter 64-bit", true},
        {1, 1, 0, "Service Pack 1", "Windows 7 Ultimate", "Windows 7 Ultimate 32-bit Service Pack 1", false},
        {1, 3, 9, "Service Pack 1", "Windows Server 2008 R2 Standard",
         "Windows Server 2008 R2 Standard 64-bit Service Pack 1", true},
        {0, 1, 9, "Service Pack 2", "Windows Vista (TM) Home Premium",
         "Windows Vista (TM) Home Premium 64-bit Service Pack 2", true},
        {3, 1, 9, "", "Windows 8.1 Pro", "Windows 8.1 Pro 64-bit", true},
        {4, 1, 9, "", "Windows 10 Pro Technical Preview", "Windows 10 Pro Technical Preview 64-bit", true},
        // no bitness word for other processors
        {2, 1, 12, "", "Windows 11 Pro", "Windows 11 Pro", false},
        {1, 3, 6, "", "Windows Server 2008 R2 Datacenter", "Windows Server 2008 R2 Datacenter", false},
    };
    for (const auto& row : cases) {
        const std::string name = "6." + std::to_string(row.minor) + " " + row.productName + " arch " +
                                 std::to_string(row.architecture);
        FakeWindows windows;
        ReportVersion(windows, 2, 6, row.minor, 7601, row.csd, 0x0100, row.type);
        windows.system.architecture = row.architecture;
        SetProductName(windows, row.productName);
        PrintsBanner(windows, nullptr);
        bool is64BitWindows = !row.is64BitWindows;
        EXPECT_EQ(Describe(windows, is64BitWindows), row.result) << name;
        EXPECT_EQ(is64BitWindows, row.is64BitWindows) << name;
        EXPECT_EQ(OpensOf(windows, kCurrentVersionKey, kKeyRead | kKeyWow64_64Key), 1u) << name;
        EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << name;
    }
}

TEST(WindowsEditionProductName, OnlyATextInTheNativeViewCounts) {
    // Without a usable name the family word stays, and for 6.2 the banner then decides it.
    enum Setup { kMissingKey, kMissingValue, kWow64ViewOnly, kFailedQuery, kDwordValue, kExpandString };
    static const struct {
        Setup setup;
        const char* banner;
        const char* result;
    } cases[] = {
        {kMissingKey, "\r\nMicrosoft Windows [Version 10.0.19045]\r\n", "Microsoft Windows 10  64-bit"},
        {kMissingValue, "\r\nMicrosoft Windows [Version 10.0.19045]\r\n", "Microsoft Windows 10  64-bit"},
        {kWow64ViewOnly, "\r\nMicrosoft Windows [Version 6.3.9600]\r\n", "Microsoft Windows 8.1  64-bit"},
        {kFailedQuery, "\r\nMicrosoft Windows [Version 6.2.9200]\r\n", "Microsoft Windows 8  64-bit"},
        {kDwordValue, "\r\nMicrosoft Windows [Version 10.0.19045]\r\n", "Microsoft Windows 10  64-bit"},
        {kExpandString, nullptr, "Windows 10 Pro 64-bit"},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        ReportVersion(windows, 2, 6, 2, 9200, "", 0x0100, 1);
        windows.system.architecture = 9;
        PrintsBanner(windows, row.banner);
        switch (row.setup) {
        case kMissingKey: break;
        case kMissingValue: windows.registry.AddKey(kHkeyLocalMachine, kCurrentVersionKey); break;
        case kWow64ViewOnly:
            windows.registry.SetString(kHkeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion",
                                       "ProductName", "Windows 10 Pro");
            break;
        case kFailedQuery:
            SetProductName(windows, "Windows 10 Pro");
            windows.registry.FailQuery(kHkeyLocalMachine, kCurrentVersionKey, "ProductName");
            break;
        case kDwordValue:
            windows.registry.SetValue(kHkeyLocalMachine, kCurrentVersionKey, "ProductName",
                                      {kRegDword, std::string("\x0A\0\0\0", 4)});
            break;
        case kExpandString:
            windows.registry.SetValue(kHkeyLocalMachine, kCurrentVersionKey, "ProductName",
                                      {kRegExpandSz, std::string("Windows 10 Pro\0", 15)});
            break;
        }
        bool is64BitWindows = false;
        EXPECT_EQ(Describe(windows, is64BitWindows), row.result) << "setup " << row.setup;
        EXPECT_TRUE(is64BitWindows) << "setup " << row.setup;
        EXPECT_EQ(windows.processes.runs.size(), row.banner ? 1u : 0u) << "setup " << row.setup;
        EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << "setup " << row.setup;
    }
}

TEST(WindowsEditionProductName, NotReadWithoutTheExtendedQuery) {
    // Only the plain query answers: product type reads 0 (the server column), ProductOptions gives the
    // edition word, and the product name is never looked at.
    static const struct {
        std::uint32_t minor;
        const char* banner;
        const char* result;
    } cases[] = {
        {1, nullptr, "Microsoft Windows Server 2008 R2 Workstation"},
        {2, "\r\nMicrosoft Windows [Version 6.2.9200]\r\n", "Microsoft Windows Server 2012 Workstation"},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        ReportVersion(windows, 2, 6, row.minor, 9200, "", 0x0100, 1, false);
        windows.system.architecture = 9;
        SetProductName(windows, "Windows 7 Professional");
        windows.registry.SetString(kHkeyLocalMachine, kProductOptionsKey, "ProductType", "WinNT");
        PrintsBanner(windows, row.banner);
        bool is64BitWindows = true;
        EXPECT_EQ(Describe(windows, is64BitWindows), row.result) << "6." << row.minor;
        EXPECT_FALSE(is64BitWindows);
        EXPECT_EQ(OpensOf(windows, kCurrentVersionKey, kKeyRead | kKeyWow64_64Key), 0u);
        EXPECT_EQ(OpensOf(windows, kProductOptionsKey, 0x0001), 1u);
        EXPECT_EQ(windows.system.versionQuerySizes, (std::vector<std::uint32_t>{156, 148}));
    }
}

TEST(WindowsEditionProductOptions, EditionWordWithoutTheExtendedQuery) {
    enum Setup { kValue, kNoValue, kNoKey, kFailedQuery };
    static const struct {
        Setup setup;
        std::uint32_t type;
        std::string data;  // as stored, with or without its NUL
        const char* editionWord;
    } cases[] = {
        {kValue, kRegSz, std::string("WinNT\0", 6), "Workstation"},
        {kValue, kRegSz, std::string("LanmanNT\0", 9), "Server"},
        {kValue, kRegSz, std::string("ServerNT\0", 9), "Advanced Server"},
        {kValue, kRegSz, "winnt", "Workstation"},
        {kValue, kRegSz, std::string("lanmanNT\0", 9), "Server"},
        {kValue, kRegSz, std::string("sErVeRnT\0", 9), "Advanced Server"},
        // the whole text is compared
        {kValue, kRegSz, std::string("WinNT \0", 7), "Unknown"},
        {kValue, kRegSz, std::string(" WinNT\0", 7), "Unknown"},
        {kValue, kRegSz, std::string("WinNTX\0", 7), "Unknown"},
        {kValue, kRegSz, std::string("LanmanNT\0WinNT\0", 15), "Server"},
        {kValue, kRegSz, std::string("Terminal\0", 9), "Unknown"},
        {kValue, kRegSz, std::string("\0", 1), "Unknown"},
        // the value is read into 256 bytes: a longer one does not read
        {kValue, kRegSz, std::string(255, 'A') + std::string(1, '\0'), "Unknown"},
        {kValue, kRegSz, "WinNT" + std::string(251, '\0'), "Workstation"},
        {kValue, kRegSz, "WinNT" + std::string(252, '\0'), ""},
        // only REG_SZ counts
        {kValue, kRegExpandSz, std::string("WinNT\0", 6), ""},
        {kValue, kRegBinary, std::string("WinNT\0", 6), ""},
        {kValue, kRegDword, std::string("\1\0\0\0", 4), ""},
        {kNoValue, kRegSz, "", ""},
        {kFailedQuery, kRegSz, std::string("WinNT\0", 6), ""},
        {kNoKey, kRegSz, "", ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& row = cases[i];
        const std::string name = "row " + std::to_string(i) + " type " + std::to_string(row.type);
        FakeWindows windows;
        windows.registry.sixtyFourBitWindows = false;
        ReportVersion(windows, 2, 4, 0, 1381, "", 0, 0, false);
        PrintsBanner(windows, nullptr);
        if (row.setup != kNoKey) windows.registry.AddKey(kHkeyLocalMachine, kProductOptionsKey);
        if (row.setup == kValue || row.setup == kFailedQuery)
            windows.registry.SetValue(kHkeyLocalMachine, kProductOptionsKey, "ProductType",
                                      FakeRegistry::Value{row.type, row.data});
        if (row.setup == kFailedQuery) windows.registry.FailQuery(kHkeyLocalMachine, kProductOptionsKey, "ProductType");
        EXPECT_EQ(Detect(windows).description, "Microsoft Windows NT " + std::string(row.editionWord)) << name;
        EXPECT_EQ(OpensOf(windows, kProductOptionsKey, 0x0001), 1u) << name;
        EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << name;
    }
}

TEST(WindowsEditionServicePack, Nt4ServicePack6aByItsHotfixKey) {
    static const struct {
        std::uint32_t major;
        const char* csd;
        bool hotfixKey;
        const char* servicePack;
    } cases[] = {
        {4, "Service Pack 6", true, "Service Pack 6a"},
        {4, "Service Pack 6", false, "Service Pack 6"},
        {4, "Service Pack 6 ", true, "Service Pack 6 "},
        {4, "service pack 6", true, "service pack 6"},
        {4, "Service Pack 5", true, "Service Pack 5"},
        {4, "", true, ""},
        {5, "Service Pack 6", true, "Service Pack 6"},
        {3, "Service Pack 6", true, "Service Pack 6"},
    };
    for (const bool extended : {true, false}) {
        for (const auto& row : cases) {
            const std::string name = std::to_string(row.major) + ".0 \"" + row.csd + "\" hotfix " +
                                     std::to_string(row.hotfixKey) + " extended " + std::to_string(extended);
            FakeWindows windows;
            windows.registry.sixtyFourBitWindows = false;
            ReportVersion(windows, 2, row.major, 0, 1381, row.csd, 0, 1, extended);
            PrintsBanner(windows, nullptr);
            if (row.hotfixKey) windows.registry.AddKey(kHkeyLocalMachine, kHotfixKey);
            const WindowsEdition edition = Detect(windows);
            EXPECT_TRUE(edition.succeeded) << name;
            EXPECT_EQ(edition.servicePack, row.servicePack) << name;
            EXPECT_LE(OpensOf(windows, kHotfixKey, 0x0001), 1u) << name;
            EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << name;
        }
    }
    FakeWindows windows;
    windows.registry.sixtyFourBitWindows = false;
    ReportVersion(windows, 2, 4, 0, 1381, "Service Pack 6", 0, 1);
    windows.registry.AddKey(kHkeyLocalMachine, kHotfixKey);
    bool is64BitWindows = true;
    EXPECT_EQ(Describe(windows, is64BitWindows), "Microsoft Windows NT Workstation Service Pack 6a");
    EXPECT_FALSE(is64BitWindows);
}

}  // namespace
}  // namespace tilo
