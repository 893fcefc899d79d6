// Runs that nobody attends: /quiet on a desktop where boxes could be shown, and the usage that "/?" or a mistyped
// option shows instead of an update.
#include <gtest/gtest.h>

#include "unit/update/update_fixture.h"

namespace tilo {
namespace {

const std::string kNoHost = "Not shown box [Tilo update] There's no Tilo installed. | Please install the program first.";
const std::string kInstallQuestion =
    "Not shown question [Question] Live update will install Sound pack 1. | Go on? -> counts as No";

TEST(QuietRun, EveryStopAndQuestionGoesToTheDefaultLogAndNoBoxIsShown) {
    static const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(FakeWindows&)> arrange;
        int exitCode;
        std::string notShown;  // the line of the box that was not shown; empty: none was due
    } cases[] = {
        // The stops before installing.
        {"user registry unreadable", {"modest", "/quiet"}, [](FakeWindows& w) {
             w.registry.SetValue(kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 "Desktop", {kRegBinary, "\x01"});
         }, 2, "Not shown box [Tilo update] No access to system registry"},
        {"no tilo.exe", {"modest", "/quiet"}, [](FakeWindows& w) { w.files.Remove(kHost + "tilo.exe"); }, 2, kNoHost},
        {"no language files", {"/QUIET", "modest"}, [](FakeWindows& w) { w.files.Remove(kHost + "language\\english.lng"); },
         2, "Not shown box [Tilo update] Can't work with no english.lng file! | Please reinstall the program."},
        {"no administrator", {"modest", "/quiet"}, [](FakeWindows& w) { w.session.userIsAdmin = false; }, 2,
         "Not shown box [Tilo update (test)] Administrator rights | are needed."},
        {"own file changed", {"modest", "/quiet"},
         [](FakeWindows& w) { w.files.AddFile(w.image.modulePath, "MZ not stamped"); }, 3,
         "Not shown box [Tilo update (test)] The updater is damaged."},
        // The stops at the package.
        {"installed package locked", {"/quiet"}, [](FakeWindows& w) {
             w.files.AddFile(kInstalled, "mavu\x02\x01");
             w.files.HoldOpen(kInstalled, {kGenericRead, 0, -1});
         }, 4, "Not shown box [Tilo update (test)] Cannot open C:\\Program Files\\Tilo\\mavu.3bs."},
        {"write fails", {"modest", "/quiet"}, [](FakeWindows& w) { w.files.AddDirectory(kInstalled); }, 5,
         "Not shown box [Tilo update] Can't install file C:\\Program Files\\Tilo\\mavu.3bs"},
        {"unexpected error", {"modest", "/quiet"}, [](FakeWindows& w) {
             w.registry.SetValue(kHkeyCurrentUser, kSettings, "TheLastRunFolder", {kRegDword, "\x01\x00\x00\x00"});
         }, 6, "Not shown box [Tilo update] The registry value \"TheLastRunFolder\" is not a text value. | The update "
               "has stopped."},
        // The questions count as No, though a Yes is scripted for each.
        {"the update's question", {"/quiet"}, [](FakeWindows&) {}, 1, kInstallQuestion},
        {"a newer package installed", {"/quiet"}, [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x05"); }, 1,
         "Not shown question [Question] A newer mavu.3bs is installed. | Replace it? -> counts as No"},
        // The unattended install: Tilo comes back, as the desktop is visible.
        {"modest runapp", {"modest", "runapp", "/quiet"}, [](FakeWindows&) {}, 0, ""},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = row.arguments;
        update.windows.dialogs.answers = {kIdYes, kIdYes, kIdYes};
        row.arrange(update.windows);
        EXPECT_EQ(update.Run(), row.exitCode) << row.name;
        EXPECT_TRUE(update.windows.dialogs.shown.empty()) << row.name;
        const auto texts = update.LogTexts(kTempLog);
        ASSERT_GE(texts.size(), 4u) << row.name;
        EXPECT_NE(texts[2].find("; boxes: none (/quiet); log file: C:\\Temp\\tilo-update.log"), std::string::npos)
            << row.name << ": " << texts[2];
        if (!row.notShown.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), row.notShown), texts.end()) << row.name;
            EXPECT_EQ(update.windows.session.stationQueries, 0) << row.name << ": no box, no question to user32";
        }
        EXPECT_EQ(texts.back().substr(0, 12), "Exit code " + std::to_string(row.exitCode) + ":") << row.name;
        EXPECT_EQ(update.HostStarted(), row.exitCode == 0) << row.name;
    }
}

TEST(QuietRun, WritesTheLogAskedForAndNoOther) {
    LoggedUpdate update;
    update.windows.system.arguments = {"/quiet", "/log=" + kLog};
    EXPECT_EQ(update.Run(), 1);
    EXPECT_EQ(update.LogTexts(kLog).back(), "Exit code 1: declined, nothing was written");
    EXPECT_FALSE(update.windows.files.Exists(kTempLog));
}

const std::string kUsageStart = "tilo-update.exe [modest [runapp]] [/quiet] [/log[=PATH]]\r\n\r\n";

TEST(Usage, IsAllThatSlashQuestionMarkOrAnUnknownOptionDoes) {
    static const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(FakeWindows&)> arrange;
        std::string boxStart;  // empty: no box, the usage goes to the default log
        std::uint32_t style;
        std::vector<std::string> logged;  // the log's lines after the summary, up to the exit code
    } cases[] = {
        {"/?", {"/?"}, [](FakeWindows&) {}, kUsageStart, 0x40, {"The usage is shown; nothing is updated"}},
        {"-? with switches", {"modest", "runapp", "-?"}, [](FakeWindows&) {}, kUsageStart, 0x40,
         {"The usage is shown; nothing is updated"}},
        {"/HELP", {"/HELP"}, [](FakeWindows&) {}, kUsageStart, 0x40, {"The usage is shown; nothing is updated"}},
        {"a mistyped option", {"modest", "/quite"}, [](FakeWindows&) {},
         "Unknown option: /quite\r\n\r\n" + kUsageStart, 0x30,
         {"Unknown option: /quite", "The usage is shown; nothing is updated"}},
        {"options of other installers", {"/S", "/norestart"}, [](FakeWindows&) {},
         "Unknown option: /S\r\nUnknown option: /norestart\r\n\r\n" + kUsageStart, 0x30,
         {"Unknown option: /S", "Unknown option: /norestart", "The usage is shown; nothing is updated"}},
        {"/? /quiet", {"/?", "/quiet"}, [](FakeWindows&) {}, "", 0, {"The usage is shown; nothing is updated"}},
        {"an unknown option nobody sees", {"/x"}, [](FakeWindows& w) { w.session.stationFlags = 0; }, "", 0,
         {"Unknown option: /x", "The usage is shown; nothing is updated",
          "Window station not visible (UOI_FLAGS 0): no box is shown, every question counts as No"}},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = row.arguments;
        update.windows.processes.forbidConsoleCommands = true;
        row.arrange(update.windows);
        EXPECT_EQ(update.Run(), 1639) << row.name;
        // Nothing of the update: no registry, no language file, no package, no Tilo.
        EXPECT_TRUE(update.windows.registry.opens.empty()) << row.name;
        EXPECT_FALSE(update.windows.files.Exists(kInstalled)) << row.name;
        EXPECT_FALSE(update.HostStarted()) << row.name;
        EXPECT_EQ(update.windows.files.OpenHandleCount(), 0) << row.name;
        const auto& shown = update.windows.dialogs.shown;
        ASSERT_EQ(shown.size(), row.boxStart.empty() ? 0u : 1u) << row.name;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].function, "MessageBoxA") << row.name;
            EXPECT_EQ(shown[0].caption, "Tilo update") << row.name;
            EXPECT_EQ(shown[0].style, row.style) << row.name;
            EXPECT_EQ(shown[0].text.substr(0, row.boxStart.size()), row.boxStart) << row.name;
            EXPECT_NE(shown[0].text.find("1639 this usage was shown (nothing was done)"), std::string::npos)
                << row.name;
            continue;
        }
        const auto texts = update.LogTexts(kTempLog);
        ASSERT_GE(texts.size(), row.logged.size() + 4) << row.name;
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 2 + row.logged.size()), row.logged)
            << row.name;
        const std::string& box = texts[texts.size() - 2];
        EXPECT_EQ(box.rfind("Not shown box [Tilo update] ", 0), 0u) << row.name << ": " << box;
        EXPECT_NE(box.find("tilo-update.exe [modest [runapp]] [/quiet] [/log[=PATH]] |  | (nothing)"), std::string::npos)
            << row.name << ": " << box;
        EXPECT_EQ(texts.back(), "Exit code 1639: the usage was shown, nothing was done") << row.name;
    }
}

TEST(Usage, InRussianOnARussianLocale) {
    LoggedUpdate update;
    update.windows.system.lcid = 0x0419;
    update.windows.system.arguments = {"/?"};
    EXPECT_EQ(update.Run(), 1639);
    ASSERT_EQ(update.windows.dialogs.shown.size(), 1u);
    const auto& box = update.windows.dialogs.shown[0];
    EXPECT_EQ(box.function, "MessageBoxExA");
    EXPECT_EQ(box.language, 25);
    EXPECT_EQ(box.caption, "Обновление программы \"Тило\"");
    EXPECT_NE(box.text.find("показывает эту справку"), std::string::npos);
}

}  // namespace
}  // namespace tilo
