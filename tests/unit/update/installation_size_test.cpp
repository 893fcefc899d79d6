#include "update/installation_size.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kNativeEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo";
const std::string kWowEntry = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo";
const std::string kHost = "C:\\Program Files\\Tilo\\";

TEST(FolderSizeKb, SumsEverythingBelowTheFolder) {
    static const struct {
        const char* name;
        std::vector<std::pair<const char*, std::uint64_t>> files;  // path below C:\T\, size
        std::uint32_t kb;
    } cases[] = {
        {"1023 bytes", {{"a", 1000}, {"b", 23}}, 0},
        {"1024 bytes", {{"a", 1000}, {"b", 24}}, 1},
        {"empty folder", {}, 0},
        {"nested folders", {{"a", 512}, {"x\\b", 512}, {"x\\y\\c", 2048}, {"z\\d", 1024}}, 4},
        {"a file of more than 4 GiB", {{"big", 0x100000400ull}}, 0x400001},
        {"a sum of more than 4 GiB", {{"a", 0xFFFFFC00ull}, {"b", 0x800}}, 0x400001},
        {"the most a DWORD holds", {{"a", 0xFFFFFFFFull << 10}, {"b", 1023}}, 0xFFFFFFFFu},
        {"more than a DWORD holds", {{"a", 0xFFFFFFFFull << 10}, {"b", 1024}}, 0xFFFFFFFFu},
        {"far more", {{"a", 1ull << 50}, {"x\\b", 1ull << 50}}, 0xFFFFFFFFu},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.files.AddDirectory("C:\\T");
        for (const auto& [path, size] : row.files) {
            windows.files.AddFile(std::string("C:\\T\\") + path, "", 0x2 | 0x4);  // hidden and system count too
            windows.files.SetListedSize(std::string("C:\\T\\") + path, size);
        }
        EXPECT_EQ(FolderSizeKb(windows.platform, "C:\\T"), row.kb) << row.name;
        EXPECT_EQ(FolderSizeKb(windows.platform, "C:\\T\\"), row.kb) << row.name;
    }
    FakeWindows windows;
    EXPECT_EQ(FolderSizeKb(windows.platform, "C:\\Missing\\"), std::nullopt);
    EXPECT_EQ(FolderSizeKb(windows.platform, ""), std::nullopt);
}

TEST(FolderSizeKb, DoesNotFollowJunctionsOrLinksToFolders) {
    FakeWindows windows;
    windows.files.AddFile("C:\\T\\a", std::string(2048, 'a'));
    windows.files.AddFile("C:\\T\\plain\\b", std::string(1024, 'b'));
    // What a junction or a symbolic link to a folder lists as: a directory that is a reparse point. Its
    // target's files (here made below it) are not counted.
    windows.files.AddFile("C:\\T\\junction\\c", std::string(1u << 20, 'c'));
    windows.files.SetAttributes("C:\\T\\junction", kFileAttributeDirectory | kFileAttributeReparsePoint);
    EXPECT_EQ(FolderSizeKb(windows.platform, "C:\\T"), 3u);
}

struct SizeRecordCase {
    FakeWindows windows;
    SharedState state;

    SizeRecordCase() {
        state.HostName = "Tilo";
        state.HostFolder = kHost;
        state.SharedRegistry.emplace(windows.registry, 0xF013Fu);
        windows.files.AddFile(kHost + "tilo.exe", std::string(3000, 'x'));
    }
    std::optional<std::uint32_t> EstimatedSize(const std::string& path) const {
        return windows.registry.GetDword(kHkeyLocalMachine, path, "EstimatedSize");
    }
};

TEST(RecordInstallationSize, WritesIntoTheEntryThatWasFoundNeverIntoANewKey) {
    static const struct {
        const char* name;
        std::string entryFound;     // discovery's UninstallEntryPath
        std::string entryExisting;  // the key that is there when the size is recorded
        bool hostFolderExists;
        SizeRecord::Outcome outcome;
    } cases[] = {
        {"native entry", kNativeEntry, kNativeEntry, true, SizeRecord::Outcome::Written},
        {"entry only under WOW6432Node", kWowEntry, kWowEntry, true, SizeRecord::Outcome::Written},
        {"no entry (the folder came from elsewhere)", "", "", true, SizeRecord::Outcome::NoEntry},
        {"the entry was removed in the meantime", kNativeEntry, "", true, SizeRecord::Outcome::EntryGone},
        {"no host folder", kNativeEntry, kNativeEntry, false, SizeRecord::Outcome::NoFolder},
    };
    for (const auto& row : cases) {
        SizeRecordCase sizeCase;
        if (!row.entryExisting.empty()) sizeCase.windows.registry.AddKey(kHkeyLocalMachine, row.entryExisting);
        sizeCase.state.UninstallEntryPath = row.entryFound;
        if (!row.hostFolderExists) sizeCase.state.HostFolder = "C:\\Gone\\";

        const SizeRecord record = RecordInstallationSize(sizeCase.windows.platform, sizeCase.state);

        EXPECT_EQ(record.outcome, row.outcome) << row.name;
        EXPECT_EQ(record.keyPath, row.entryFound) << row.name;
        const bool written = row.outcome == SizeRecord::Outcome::Written;
        EXPECT_EQ(record.sizeKb, written ? 2u : 0u) << row.name;
        EXPECT_EQ(sizeCase.EstimatedSize(kNativeEntry), written && row.entryFound == kNativeEntry
                                                            ? std::optional<std::uint32_t>(2)
                                                            : std::nullopt)
            << row.name;
        EXPECT_EQ(sizeCase.EstimatedSize(kWowEntry), written && row.entryFound == kWowEntry
                                                         ? std::optional<std::uint32_t>(2)
                                                         : std::nullopt)
            << row.name;
        for (const std::string& entry : {kNativeEntry, kWowEntry})
            EXPECT_EQ(sizeCase.windows.registry.KeyExists(kHkeyLocalMachine, entry), row.entryExisting == entry)
                << row.name << ": no key is made, " << entry;
        for (const auto& open : sizeCase.windows.registry.opens) {
            EXPECT_FALSE(open.create) << row.name;
            EXPECT_EQ(open.access, 0xF013Fu) << row.name;
        }
        EXPECT_EQ(sizeCase.windows.registry.OpenKeyCount(), 0) << row.name;
    }
}

}  // namespace
}  // namespace tilo
