#include "update/host_discovery.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
const std::string kNativeEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo";
const std::string kWowEntry = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo";

TEST(FolderFromUninstallString, CutsTheFolder) {
    static const struct {
        const char* value;
        const char* folder;  // nullptr: nothing to cut
    } cases[] = {
        {"C:\\Program Files\\Tilo\\unins000.exe", "C:\\Program Files\\Tilo\\"},
        {"C:\\Games\\Tilo\\", "C:\\Games\\"},  // the last character is never examined
        // A leading quote: the folder of the quoted path, whatever follows the closing quote.
        {"\"C:\\Program Files\\Tilo\\unins000.exe\"", "C:\\Program Files\\Tilo\\"},
        {"\"C:\\Program Files\\Tilo\\unins000.exe\" /SILENT /LOG=\"C:\\logs\\u.txt\"", "C:\\Program Files\\Tilo\\"},
        {"\"C:\\Games\\Tilo\\\"", "C:\\Games\\Tilo\\"},
        {"\"C:\\Tilo\\unins000.exe", "C:\\Tilo\\"},  // no closing quote: the rest is the path
        {"\"unins000.exe\" C:\\x\\y", nullptr},
        {"\"\"", nullptr},
        {"\"", nullptr},
        // Quotes elsewhere are kept, as ever.
        {"C:\\Tilo\\\"u.exe\"", "C:\\Tilo\\"},
        {"C:\\Tilo\\unins000.exe /LOG=C:\\logs\\u.txt", "C:\\Tilo\\unins000.exe /LOG=C:\\logs\\"},
        {"C:\\x", "C:\\"},
        {"unins000.exe", nullptr},
        {"", nullptr},
        {"\\", nullptr},
        {"x\\", nullptr},
    };
    for (const auto& row : cases) {
        const auto folder = FolderFromUninstallString(row.value);
        if (row.folder == nullptr) {
            EXPECT_FALSE(folder.has_value()) << row.value;
        } else {
            ASSERT_TRUE(folder.has_value()) << row.value;
            EXPECT_EQ(*folder, row.folder) << row.value;
        }
    }
}

struct Discovery {
    FakeWindows windows;
    SharedState state;

    explicit Discovery(bool sixtyFourBit = true) {
        windows.registry.sixtyFourBitWindows = sixtyFourBit;
        state.HostName = "Tilo";
        state.CaptionEnglish = "Tilo update";
        state.CaptionRussian = "Обновление";
        state.SharedRegistry.emplace(windows.registry, sixtyFourBit ? 0xF013Fu : 0xF003Fu);
        windows.registry.AddKey(kHkeyCurrentUser, kCurrentVersion + "\\Explorer\\Shell Folders");
    }
    void ProgramFiles(const std::string& folder) {
        windows.registry.SetString(kHkeyLocalMachine, kCurrentVersion, "ProgramFilesDir", folder);
    }
    bool Run() { return DiscoverHost(windows.platform, state); }
};

TEST(DiscoverHost, FindsTheFolder) {
    using Origin = HostFolderOrigin;
    static const struct {
        const char* name;
        const char* programFiles;   // nullptr: no value
        const char* nativeEntry;    // nullptr: no value; "" with nativeKeyOnly: key without the value
        bool nativeKeyOnly;
        const char* wowEntry;
        const char* folder;
        const std::string* entry;  // the entry that the size record goes to; nullptr: none
        Origin origin;
    } cases[] = {
        {"nothing at all", nullptr, nullptr, false, nullptr, "Tilo\\", nullptr, Origin::ProgramFilesDefault},
        {"default under Program Files", "C:\\Program Files", nullptr, false, nullptr, "C:\\Program Files\\Tilo\\",
         nullptr, Origin::ProgramFilesDefault},
        {"Program Files with backslash", "C:\\PF\\", nullptr, false, nullptr, "C:\\PF\\Tilo\\", nullptr,
         Origin::ProgramFilesDefault},
        {"native entry", "C:\\Program Files", "D:\\Apps\\Tilo\\unins000.exe", false, "E:\\Old\\unins.exe",
         "D:\\Apps\\Tilo\\", &kNativeEntry, Origin::UninstallEntry},
        {"entry only in the 32-bit branch", "C:\\Program Files", nullptr, false, "E:\\Tilo32\\unins000.exe",
         "E:\\Tilo32\\", &kWowEntry, Origin::UninstallEntry},
        {"native key without the value falls through", "C:\\PF", "", true, "E:\\Tilo32\\unins000.exe",
         "E:\\Tilo32\\", &kWowEntry, Origin::UninstallEntry},
        {"quoted", nullptr, "\"C:\\Program Files\\Tilo\\unins000.exe\"", false, nullptr,
         "C:\\Program Files\\Tilo\\", &kNativeEntry, Origin::UninstallEntry},
        {"quoted with arguments in the 32-bit branch", nullptr, nullptr, false,
         "\"C:\\Program Files (x86)\\Tilo\\unins000.exe\" /SILENT", "C:\\Program Files (x86)\\Tilo\\", &kWowEntry,
         Origin::UninstallEntry},
        {"value ending in a backslash", nullptr, "C:\\Games\\Tilo\\", false, nullptr, "C:\\Games\\", &kNativeEntry,
         Origin::UninstallEntry},
        {"arguments with backslashes", nullptr, "C:\\Tilo\\u.exe /d=C:\\x\\y", false, nullptr,
         "C:\\Tilo\\u.exe /d=C:\\x\\", &kNativeEntry, Origin::UninstallEntry},
        {"bare file name keeps the default folder, not the entry", "C:\\PF", "unins000.exe", false,
         "E:\\Tilo32\\u.exe", "C:\\PF\\Tilo\\", &kNativeEntry, Origin::ProgramFilesDefault},
    };
    for (const auto& row : cases) {
        Discovery discovery;
        if (row.programFiles) discovery.ProgramFiles(row.programFiles);
        if (row.nativeKeyOnly) discovery.windows.registry.AddKey(kHkeyLocalMachine, kNativeEntry);
        else if (row.nativeEntry)
            discovery.windows.registry.SetString(kHkeyLocalMachine, kNativeEntry, "UninstallString", row.nativeEntry);
        if (row.wowEntry)
            discovery.windows.registry.SetString(kHkeyLocalMachine, kWowEntry, "UninstallString", row.wowEntry);
        ASSERT_TRUE(discovery.Run()) << row.name;
        EXPECT_EQ(discovery.state.HostFolder, row.folder) << row.name;
        EXPECT_EQ(discovery.state.HostFolderFrom, row.origin) << row.name;
        EXPECT_EQ(discovery.state.UninstallEntryPath, row.entry ? *row.entry : std::string()) << row.name;
        EXPECT_EQ(discovery.state.UninstallKeyPath, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\")
            << row.name;
        EXPECT_EQ(discovery.windows.registry.OpenKeyCount(), 0) << row.name;
        EXPECT_TRUE(discovery.windows.dialogs.shown.empty()) << row.name;
    }
}

// A standard user may read the machine's keys, not change them: those are opened for reading only.
TEST(DiscoverHost, OpensEveryKeyWithoutCreateInTheObjectsViewTheMachinesForReading) {
    for (const bool sixtyFourBit : {true, false}) {
        Discovery discovery(sixtyFourBit);
        discovery.ProgramFiles("C:\\Program Files");
        discovery.windows.session.userIsAdmin = false;
        ASSERT_TRUE(discovery.Run());
        EXPECT_FALSE(discovery.state.UserIsAdmin) << "a non-administrator is still discovered";
        const auto& opens = discovery.windows.registry.opens;
        ASSERT_EQ(opens.size(), 4u);
        const std::string paths[] = {kCurrentVersion + "\\", kCurrentVersion + "\\Explorer\\Shell Folders",
                                     kNativeEntry, kWowEntry};
        const RegistryRoot roots[] = {kHkeyLocalMachine, kHkeyCurrentUser, kHkeyLocalMachine, kHkeyLocalMachine};
        for (std::size_t i = 0; i < opens.size(); ++i) {
            EXPECT_EQ(opens[i].path, paths[i]);
            EXPECT_EQ(opens[i].root, roots[i]);
            EXPECT_FALSE(opens[i].create);
            const std::uint32_t objectsMask = sixtyFourBit ? 0xF013Fu : 0xF003Fu;
            EXPECT_EQ(opens[i].access, roots[i] == kHkeyLocalMachine ? kKeyRead | (objectsMask & kKeyWow64_64Key)
                                                                     : objectsMask);
        }
    }
}

TEST(DiscoverHost, SixtyFourBitViewReadsTheNativeKeys) {
    Discovery discovery;
    // What a 32-bit program without the 64-bit flag would see instead.
    discovery.windows.registry.SetString(kHkeyLocalMachine, "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion",
                                         "ProgramFilesDir", "C:\\Program Files (x86)");
    discovery.ProgramFiles("C:\\Program Files");
    ASSERT_TRUE(discovery.Run());
    EXPECT_EQ(discovery.state.HostFolder, "C:\\Program Files\\Tilo\\");
}

TEST(DiscoverHost, UnreadableUserRegistryShowsTheErrorAndStops) {
    static const struct {
        bool russian;
        const char* function;
        const char* text;
    } cases[] = {
        {false, "MessageBoxA", "No access to system registry"},
        {true, "MessageBoxExA", "Нет доступа к системному реестру"},
    };
    for (const auto& row : cases) {
        for (const char* value : {"Programs", "Desktop", "Startup"}) {
            Discovery discovery;
            discovery.state.RussianLocale = row.russian;
            discovery.state.HostFolder = "unset";
            discovery.windows.registry.SetValue(kHkeyCurrentUser, kCurrentVersion + "\\Explorer\\Shell Folders", value,
                                                {kRegBinary, "\x01\x02"});
            EXPECT_FALSE(discovery.Run());
            ASSERT_EQ(discovery.windows.dialogs.shown.size(), 1u);
            EXPECT_EQ(discovery.windows.dialogs.shown[0].function, row.function);
            EXPECT_EQ(discovery.windows.dialogs.shown[0].text, row.text);
            EXPECT_EQ(discovery.windows.dialogs.shown[0].style, 0x200010u);
            EXPECT_EQ(discovery.state.HostFolder, "unset");
            EXPECT_EQ(discovery.windows.registry.OpenKeyCount(), 0);
        }
    }
}

TEST(DiscoverHost, NonTextValueUnderTheMachineKeyEscapesWithTheKeyClosed) {
    Discovery discovery;
    discovery.windows.registry.SetValue(kHkeyLocalMachine, kNativeEntry, "UninstallString",
                                        {kRegDword, std::string(4, '\0')});
    EXPECT_THROW(discovery.Run(), RegistryError);
    EXPECT_EQ(discovery.windows.registry.OpenKeyCount(), 0);
    EXPECT_TRUE(discovery.windows.dialogs.shown.empty());
}

}  // namespace
}  // namespace tilo
