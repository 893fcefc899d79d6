// The fake's answers that the other tests lean on, each as Windows gives it (checked against Wine and the API's
// documentation): a test is only as true as these.
#include "fake/fake_windows.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tilo {
namespace {

using fake::FakeWindows;

std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

// FindFirstFile lists "." and ".." first in every folder but a drive's root, wherever the pattern matches them,
// and "." and ".." in a path name the folder itself and its parent.
TEST(FakeFiles, ListsDotAndDotDotAsWindowsDoes) {
    FakeWindows windows;
    windows.files.AddFile("C:\\T\\a.txt", "1");
    windows.files.AddDirectory("C:\\T\\sub");
    windows.files.AddFile("D:\\b.txt", "2");
    static const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\T\\*.*", {".", "..", "a.txt", "sub"}},
        {"C:\\T\\*", {".", "..", "a.txt", "sub"}},
        {"C:\\T\\*.txt", {"a.txt"}},
        {"C:\\T\\sub\\..\\*.*", {".", "..", "a.txt", "sub"}},
        {"C:\\T\\.\\sub\\*", {".", ".."}},
        {"D:\\*.*", {"b.txt"}},
        {"C:\\*", {"T"}},
    };
    for (const auto& row : cases) EXPECT_EQ(Names(windows.files.List(row.pattern)), row.names) << row.pattern;
    const auto entries = windows.files.List("C:\\T\\*");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].attributes & kFileAttributeDirectory, kFileAttributeDirectory);
    EXPECT_EQ(entries[1].attributes & kFileAttributeDirectory, kFileAttributeDirectory);
}

// A walk that follows "." or ".." never ends on Windows; the fake ends the test with a failure instead.
TEST(FakeFiles, AWalkInCirclesFailsTheTest) {
    FakeWindows windows;
    windows.files.AddDirectory("C:\\T");
    EXPECT_NONFATAL_FAILURE(
        {
            std::vector<std::string> pending = {"C:\\T"};
            for (std::size_t i = 0; i < pending.size(); ++i)
                for (const auto& entry : windows.files.List(pending[i] + "\\*.*"))
                    pending.push_back(pending[i] + "\\" + entry.name);
        },
        "a walk in circles");
}

// On a volume with short names (NTFS's system drive), a pattern matches a file's 8.3 name too: Wine shows the
// same ("*.lng" lists "english.lng_old" and "x.lngx").
TEST(FakeFiles, MatchesShortNamesWhereTheVolumeHasThem) {
    static const struct {
        const char* name;
        bool shortNames;
        std::vector<std::string> listed;
    } cases[] = {
        {"volume with short names", true, {"english.lng", "english.lng_old", "x.lngx"}},
        {"volume without", false, {"english.lng"}},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        if (!row.shortNames) windows.files.volumesWithShortNames.clear();
        for (const char* name : {"english.lng", "english.lng_old", "x.lngx", "notes.txt", "lng"})
            windows.files.AddFile(std::string("C:\\L\\") + name, "");
        EXPECT_EQ(Names(windows.files.List("C:\\L\\*.lng")), row.listed) << row.name;
    }
    FakeWindows windows;
    static const struct {
        const char* name;
        const char* shortName;
    } names[] = {
        {"english.lng", ""},  // an 8.3 name has none
        {"english.lng_old", "ENGLIS~1.LNG"},
        {"english.lngx", "ENGLIS~2.LNG"},
        {"x.lngx", "X~1.LNG"},
        {"Program Files", "PROGRA~1"},
        {"a+b c.text", "A_BC~1.TEX"},
    };
    for (const auto& row : names) windows.files.AddFile(std::string("C:\\N\\") + row.name, "");
    for (const auto& row : names) EXPECT_EQ(windows.files.ShortName(std::string("C:\\N\\") + row.name), row.shortName);
}

// The machine's keys grant writing to administrators only; every user may read them.
TEST(FakeRegistry, RefusesWritingTheMachinesKeysToAStandardUser) {
    static const struct {
        const char* name;
        RegistryRoot root;
        std::uint32_t access;
        bool create;
        bool keyExists;
        long administrator, standardUser;
    } cases[] = {
        {"read", kHkeyLocalMachine, kKeyRead, false, true, 0, 0},
        {"query value, 64-bit view", kHkeyLocalMachine, kKeyQueryValue | kKeyWow64_64Key, false, true, 0, 0},
        {"all access", kHkeyLocalMachine, kKeyAllAccess, false, true, 0, 5},
        {"set value only", kHkeyLocalMachine, 0x2, false, true, 0, 5},
        {"create an existing key to read", kHkeyLocalMachine, kKeyRead, true, true, 0, 0},
        {"create a new key", kHkeyLocalMachine, kKeyRead, true, false, 0, 5},
        {"the user's own keys", kHkeyCurrentUser, kKeyAllAccess, true, false, 0, 0},
    };
    for (const auto& row : cases) {
        for (const bool administrator : {true, false}) {
            FakeWindows windows;
            windows.registry.sixtyFourBitWindows = false;  // no WOW6432Node between the key and the test
            windows.session.userIsAdmin = administrator;
            if (row.keyExists) windows.registry.AddKey(row.root, "Software\\Tilo");
            RegistryKey key = 0;
            const long result = row.create ? windows.registry.CreateKey(row.root, "Software\\Tilo", row.access, key)
                                           : windows.registry.OpenKey(row.root, "Software\\Tilo", row.access, key);
            EXPECT_EQ(result, administrator ? row.administrator : row.standardUser) << row.name;
            if (result == kErrorSuccess) windows.registry.CloseKey(key);
            EXPECT_EQ(windows.registry.KeyExists(row.root, "Software\\Tilo"), row.keyExists || result == kErrorSuccess)
                << row.name;
        }
    }
}

// A user can press only the buttons a box has: a script that answers otherwise is a test's mistake.
TEST(FakeDialogs, AnswersOnlyWithAButtonOfTheBox) {
    static const struct {
        std::uint32_t style;
        int answer;
        bool possible;
    } cases[] = {
        {0x0, 1, true},       {0x0, 6, false},  {0x4, 6, true},  {0x4, 7, true},  {0x4, 1, false},
        {0x42024, 6, true},   {0x42024, 1, false}, {0x3, 2, true}, {0x1, 2, true},  {0x200010, 7, false},
        {0x4, 0, true},  // the call failed: no box was shown
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.dialogs.answers = {row.answer};
        if (row.possible) {
            EXPECT_EQ(windows.dialogs.MessageBoxA("text", "caption", row.style), row.answer) << row.style;
        } else {
            EXPECT_NONFATAL_FAILURE(windows.dialogs.MessageBoxA("text", "caption", row.style), "is no button");
        }
    }
    FakeWindows windows;
    EXPECT_EQ(windows.dialogs.MessageBoxExA("text", "caption", 0x200010, 1033), kIdOk) << "one button: pressed";
    EXPECT_NONFATAL_FAILURE(windows.dialogs.MessageBoxA("text", "caption", 0x42024), "no answer was scripted");
}

// GetLocaleInfo's LOCALE_IDEFAULTANSICODEPAGE and MultiByteToWideChar's tables, as Windows has them.
TEST(FakeSystem, CodePagesAsWindowsMapsThem) {
    static const struct {
        std::uint32_t localeId;
        std::uint32_t codePage;
    } locales[] = {
        {0x0409, 1252}, {0x0407, 1252}, {0x0415, 1250}, {0x0405, 1250}, {0x0419, 1251}, {0x0422, 1251},
        {0x0402, 1251}, {0x081A, 1250}, {0x0C1A, 1251}, {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255},
        {0x0401, 1256}, {0x0425, 1257}, {0x042A, 1258}, {0x041E, 874},  {0x0411, 932},  {0x0412, 949},
        {0x0804, 936},  {0x0404, 950},  {0x0439, 0},    {0x0437, 0},
    };
    FakeWindows windows;
    for (const auto& row : locales)
        EXPECT_EQ(windows.system.AnsiCodePageOf(row.localeId), row.codePage) << std::hex << row.localeId;

    static const struct {
        std::string bytes;
        std::uint32_t codePage;
        std::string utf8;
    } texts[] = {
        {"\xA3\xF3" "d\xBC", 1250, "\xC5\x81\xC3\xB3" "d\xC4\xBD"},  // Łód, Ľ
        {"\xCF\xF0\xE8\xE2\xE5\xF2", 1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // Привет
        {"\x80 \xE9", 1252, "\xE2\x82\xAC \xC3\xA9"},                         // € é
        {"\xC1\xE1", 1253, "\xCE\x91\xCE\xB1"},                               // Αα
        {"\x93\xFA\x96\x7B", 932, "\xE6\x97\xA5\xE6\x9C\xAC"},                // 日本
        {"\x81", 1252, "\xC2\x81"},                                           // undefined in 1252: a C1 control
        {"abc", 0, "abc"},                                                    // CP_ACP: the system's
        {"abc", 65000, ""},                                                   // no such ANSI code page here
    };
    for (const auto& row : texts) EXPECT_EQ(windows.system.ToUtf8(row.bytes, row.codePage), row.utf8) << row.codePage;
    windows.system.systemCodePage = 1251;
    EXPECT_EQ(windows.system.ToUtf8("\xC0", kCpAcp), "\xD0\x90") << "CP_ACP follows the system's code page";
}

}  // namespace
}  // namespace tilo
