#include "update/update_sequence.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake/fake_windows.h"
#include "unit/update/test_image.h"
#include "unit/update/update_fixture.h"
#include "update/host_process.h"
#include "update/program_entry.h"
#include "update/start_up.h"

namespace tilo {
namespace {

using fake::FakeWindows;

TEST(RunUpdate, EndsAsTheUserAndTheInstallationDecide) {
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        std::vector<int> answers;
        int exitCode;
        std::vector<std::string> boxes;
        bool packageWritten;
        bool sizeRecorded;
        bool hostStarted;
    } cases[] = {
        {"Yes and Yes", [](FakeWindows&) {}, {6, 6}, 0, {kInstallAsk, kFinalQuestion}, true, true, true},
        {"Yes, then No to starting", [](FakeWindows&) {}, {6, 7}, 0, {kInstallAsk, kFinalQuestion}, true, true, false},
        {"a question that could not be shown counts as No", [](FakeWindows&) {}, {0}, 1, {kInstallAsk}, false, false,
         false},
        {"No to installing", [](FakeWindows&) {}, {7}, 1, {kInstallAsk}, false, false, false},
        {"equal installed version", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x01 old"); },
         {6, 6}, 0, {kInstallAsk, kFinalQuestion}, true, true, true},
        {"installed copy too short to hold a version", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02"); },
         {6, 7}, 0, {kInstallAsk, kFinalQuestion}, true, true, false},
        {"higher installed version, No", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x05 newer"); },
         {7}, 1, {kDowngrade}, false, false, false},
        {"higher installed version, Yes", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x05 newer"); },
         {6, 6, 7}, 0, {kDowngrade, kInstallAsk, kFinalQuestion}, true, true, false},
        {"higher installed version, Yes, No", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x05 newer"); },
         {6, 7}, 1, {kDowngrade, kInstallAsk}, false, false, false},
        {"package write fails: the size is recorded, no \"done\" question",
         [](FakeWindows& w) { w.files.spaceLeft = 100; }, {6, 1}, 5,
         {kInstallAsk, "Tilo update|Can't install file " + kInstalled}, false, true, false},
        {"a folder in the way of the package", [](FakeWindows& w) { w.files.AddDirectory(kInstalled); }, {6, 1}, 5,
         {kInstallAsk, "Tilo update|Can't install file " + kInstalled}, false, true, false},
        {"silent, package write fails, host started all the same", [](FakeWindows& w) {
             w.system.arguments = {"modest", "runapp"};
             w.files.spaceLeft = 100;
         }, {}, 5, {"Tilo update|Can't install file " + kInstalled}, false, true, true},
        {"silent over a newer copy", [](FakeWindows& w) {
             w.system.arguments = {"MoDeSt"};
             w.files.AddFile(kInstalled, "mavu\x02\x09 newer");
         }, {}, 0, {}, true, true, false},
        {"silent with runapp", [](FakeWindows& w) { w.system.arguments = {"modest", "RUNAPP"}; },
         {}, 0, {}, true, true, true},
        {"runapp without modest asks", [](FakeWindows& w) { w.system.arguments = {"other", "runapp"}; },
         {6, 7}, 0, {kInstallAsk, kFinalQuestion}, true, true, false},
        {"silent, package locked for good: finished at the next restart, host started all the same",
         [](FakeWindows& w) {
             w.system.arguments = {"modest", "runapp"};
             w.files.AddFile(kInstalled, "old");
             w.files.HoldOpen(kInstalled, {kGenericRead, 0, -1});
         }, {}, 3010, {}, false, true, true},
    };
    for (const auto& row : cases) {
        Update update;
        row.arrange(update.windows);
        const auto before = update.windows.files.Contents(kInstalled);
        update.windows.dialogs.answers.assign(row.answers.begin(), row.answers.end());
        EXPECT_EQ(update.Run(), row.exitCode) << row.name;
        EXPECT_EQ(update.Boxes(), row.boxes) << row.name;
        EXPECT_EQ(update.windows.files.Contents(kInstalled), row.packageWritten ? Package() : before) << row.name;
        EXPECT_EQ(update.EstimatedSize().has_value(), row.sizeRecorded) << row.name;
        EXPECT_EQ(update.HostStarted(), row.hostStarted) << row.name;
        EXPECT_EQ(update.windows.registry.OpenKeyCount(), 0) << row.name;
        EXPECT_EQ(update.windows.files.OpenHandleCount(), 0) << row.name;
        EXPECT_EQ(update.windows.hostSignals.OpenHandleCount(), 0) << row.name;
    }
}

// Windows lets a standard user (UAC off, or a limited account) read the machine's keys but not open them for
// writing: the uninstall entry still names the folder, and the run ends at the box about rights.
TEST(RunUpdate, AStandardUserReachesTheRightsBoxInTheFolderOfTheEntry) {
    const std::string folder = "D:\\Apps\\Tilo\\";
    for (const std::string& entry : {kUninstallEntry, kWowEntry}) {
        Update update(entry, "\"" + folder + "unins000.exe\"");
        update.windows.session.userIsAdmin = false;
        update.windows.files.Remove(kHost + "tilo.exe");
        update.windows.files.AddFile(folder + "tilo.exe", "x");
        update.windows.files.AddFile(folder + "language\\english.lng", kEnglish);
        EXPECT_EQ(update.Run(), 2) << entry;
        EXPECT_EQ(update.Boxes(), std::vector<std::string>{"Tilo update (test)|Administrator rights\r\nare needed."})
            << entry;
        EXPECT_FALSE(update.windows.files.Exists(folder + "mavu.3bs")) << entry;
        EXPECT_EQ(update.windows.registry.OpenKeyCount(), 0) << entry;
    }
}

TEST(RunUpdate, WaitsForTheInstalledCopyAtMost17Attempts) {
    for (const int releaseAfter : {-1, 5}) {
        Update update;
        update.windows.files.AddFile(kInstalled, "mavu\x02\x01");
        update.windows.files.HoldOpen(kInstalled, {kGenericRead, kFileShareRead | kFileShareDelete, releaseAfter});
        // Held for good, the run ends at the error box (OK); let go, it asks to install and to start Tilo.
        if (releaseAfter > 0) update.windows.dialogs.answers = {6, 7};
        const int exitCode = update.Run();
        const int attempts = releaseAfter < 0 ? 17 : releaseAfter;
        EXPECT_EQ(update.windows.files.RefusedAttempts(kInstalled), attempts);
        EXPECT_EQ(std::count(update.windows.system.sleeps.begin(), update.windows.system.sleeps.end(), 256u), attempts);
        EXPECT_EQ(exitCode, releaseAfter < 0 ? 4 : 0);
    }
}

TEST(RunUpdate, QuestionsUseTheLanguageOfTheActiveFile) {
    Update update;
    update.windows.system.lcid = 0x0407;
    // The active file lacks the captions: the first miss falls back with the whole block, the next with a line.
    update.windows.files.AddFile(
        kHost + "language\\german.lng",
        "[progname]\r\nTilo-Aktualisierung\r\n[ProgDescr0]\r\nDeutsch\r\n[langcharset]\r\n0\r\n[langcode]\r\n"
        "1031\r\n\r\n[langname]\r\nDeutsch\r\n[langver]\r\n1\r\n\r\n[diduvud]\r\nKlangpaket\r\n\r\n"
        "[installask]\r\n%1 installiert %2.\r\n\r\n[installdone]\r\n%1 fertig.\r\n\r\n[asktorun]\r\nJetzt starten?\r\n");
    update.windows.dialogs.answers = {6, 7};
    EXPECT_EQ(update.Run(), 0);
    ASSERT_EQ(update.windows.dialogs.shown.size(), 2u);
    for (const auto& box : update.windows.dialogs.shown) {
        EXPECT_EQ(box.function, "MessageBoxExA");
        EXPECT_EQ(box.style, 0x42024u);
        EXPECT_EQ(box.language, 0x0407);
    }
    EXPECT_EQ(update.Boxes(), (std::vector<std::string>{
                                  "Question\r\nsecond line|Live update installiert Klangpaket 1.",
                                  "Live update\r\nmore|Live update (Klangpaket 1) fertig.\r\n\r\nJetzt starten?"}));
}

TEST(RunUpdate, FindsTheHostAndRecordsItsSizeWhereItsEntryIs) {
    static const struct {
        const char* name;
        std::string entry;  // where the uninstall entry is; empty: none
        std::string uninstallString;
        const char* lastRunFolder;  // nullptr: none
    } cases[] = {
        {"native entry", kUninstallEntry, kHost + "unins000.exe", nullptr},
        {"quoted, with arguments", kUninstallEntry, "\"" + kHost + "unins000.exe\" /SILENT", nullptr},
        {"entry only under WOW6432Node", kWowEntry, "\"" + kHost + "unins000.exe\"", nullptr},
        {"no entry, the folder remembered by Tilo", "", "", "C:\\Program Files\\Tilo"},
    };
    for (const auto& row : cases) {
        Update update(row.entry, row.uninstallString);
        if (row.lastRunFolder)
            update.windows.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", row.lastRunFolder);
        update.windows.system.arguments = {"modest"};
        update.windows.files.AddFile(kHost + "sub\\deeper\\data.bin", std::string(10 * 1024, 'd'));  // counted too
        EXPECT_EQ(update.Run(), 0) << row.name;
        EXPECT_EQ(update.windows.files.Contents(kInstalled), Package()) << row.name;
        const std::uint32_t kb = (2048 + static_cast<std::uint32_t>(sizeof(kEnglish) - 1) +
                                  static_cast<std::uint32_t>(Package().size()) + 10 * 1024) >> 10;
        for (const std::string& entry : {kUninstallEntry, kWowEntry}) {
            EXPECT_EQ(update.EstimatedSize(entry), entry == row.entry ? std::optional<std::uint32_t>(kb) : std::nullopt)
                << row.name << ", " << entry;
            EXPECT_EQ(update.windows.registry.KeyExists(kHkeyLocalMachine, entry), entry == row.entry)
                << row.name << ": no key is made for the size, " << entry;
        }
    }
}

TEST(RunUpdate, TheRestartedHostDoesNotFindTheMappingOfTheOldOne) {
    // A host that checks for "tilo_memfile" at start, as single-instance programs do, quits when it finds it.
    static const struct {
        const char* name;
        bool running;
        std::vector<std::string> arguments;
        std::vector<int> answers;
    } cases[] = {
        {"silent, runapp", true, {"modest", "runapp"}, {}},
        {"Yes to starting", true, {}, {6, 6}},
        {"no host was running", false, {"modest", "runapp"}, {}},
    };
    for (const auto& row : cases) {
        Update update;
        FakeWindows& windows = update.windows;
        if (row.running) {
            windows.hostSignals.mappings.insert("tilo_memfile");
            windows.hostSignals.windows["TTiloMainForm"] = WindowHandle{0x777};
        }
        windows.system.arguments = row.arguments;
        windows.dialogs.answers.assign(row.answers.begin(), row.answers.end());
        std::optional<bool> mappingAtStart;
        windows.processes.onShellExecute = [&](const fake::FakeProcesses::ShellCall&) {
            windows.hostSignals.mappings.clear();  // the old host has quit by now
            mappingAtStart = windows.hostSignals.MappingExists("tilo_memfile");
        };
        EXPECT_EQ(update.Run(), 0) << row.name;
        ASSERT_TRUE(mappingAtStart.has_value()) << row.name << ": the host was started";
        EXPECT_FALSE(*mappingAtStart) << row.name << ": the updater's handle was closed before the start";
        EXPECT_EQ(windows.hostSignals.posts.size(), row.running ? 1u : 0u) << row.name;
        EXPECT_EQ(windows.hostSignals.OpenHandleCount(), 0) << row.name;
    }
}

TEST(RunUpdate, LastRunFolder) {
    {  // A valid folder elsewhere replaces the uninstall entry's.
        Update update;
        update.windows.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", "D:\\Games\\Tilo");
        update.windows.files.AddFile("D:\\Games\\Tilo\\tilo.exe", "x");
        update.windows.files.AddFile("D:\\Games\\Tilo\\language\\english.lng", kEnglish);
        update.windows.system.arguments = {"modest", "runapp"};
        EXPECT_EQ(update.Run(), 0);
        EXPECT_EQ(update.windows.files.Contents("D:\\Games\\Tilo\\mavu.3bs"), Package());
        EXPECT_FALSE(update.windows.files.Exists(kInstalled));
        ASSERT_EQ(update.windows.processes.shellCalls.size(), 1u);
        const auto& call = update.windows.processes.shellCalls[0];
        EXPECT_EQ(call.verb, "open");
        EXPECT_EQ(call.file, "D:\\Games\\Tilo\\Tilo.exe");
        EXPECT_EQ(call.parameters, "");
        EXPECT_EQ(call.directory, "");
        EXPECT_EQ(call.show, 1);
        EXPECT_EQ(call.currentDirectory, "D:\\Games\\Tilo\\") << "started from the host folder";
    }
    {  // An empty one means the current directory; the size record then finds no folder and writes nothing.
        Update update;
        update.windows.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", "");
        update.windows.files.currentDirectory = kHost;
        update.windows.system.arguments = {"modest"};
        EXPECT_EQ(update.Run(), 0);
        EXPECT_EQ(update.windows.files.Contents(kInstalled), Package());
        EXPECT_FALSE(update.EstimatedSize());
        EXPECT_TRUE(update.windows.registry.KeyExists(kHkeyLocalMachine, kUninstallEntry));
    }
}

TEST(RunUpdate, EscapedErrorsEndWithOneClearBox) {
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        const char* text;
        bool packageWritten;
    } cases[] = {
        {"non-text last-run folder",
         [](FakeWindows& w) { w.registry.SetValue(kHkeyCurrentUser, kSettings, "TheLastRunFolder", {kRegDword, "1234"}); },
         "The registry value \"TheLastRunFolder\" is not a text value.\r\nThe update has stopped.", false},
        {"non-text language choice",
         [](FakeWindows& w) { w.registry.SetValue(kHkeyCurrentUser, kSettings, "LangFile", {kRegBinary, "x"}); },
         "The registry value \"LangFile\" is not a text value.\r\nThe update has stopped.", false},
        {"size record cannot be written", [](FakeWindows& w) { w.registry.failSetValue = true; },
         "The registry value \"EstimatedSize\" cannot be written.\r\nThe update has stopped.", true},
    };
    for (const auto& row : cases) {
        Update update;
        update.windows.system.arguments = {"modest"};
        row.arrange(update.windows);
        EXPECT_EQ(update.Run(), 6) << row.name;
        ASSERT_EQ(update.windows.dialogs.shown.size(), 1u) << row.name;
        EXPECT_EQ(update.windows.dialogs.shown[0].text, row.text) << row.name;
        EXPECT_EQ(update.windows.dialogs.shown[0].function, "MessageBoxA") << row.name;
        EXPECT_EQ(update.windows.dialogs.shown[0].style, 0x200010u) << row.name;
        EXPECT_EQ(update.windows.files.Contents(kInstalled).has_value(), row.packageWritten) << row.name;
        EXPECT_EQ(update.windows.registry.OpenKeyCount(), 0) << row.name;
    }
    Update broken;  // a number that does not convert when a file is selected
    std::string english = kEnglish;
    english.replace(english.find("[langcharset]\r\n0"), 16, "[langcharset]\r\nabc");
    broken.windows.files.AddFile(kHost + "language\\english.lng", english);
    broken.windows.system.lcid = 1049;
    broken.windows.files.AddFile(kHost + "language\\russian.lng", english);
    EXPECT_EQ(broken.Run(), 6);
    ASSERT_EQ(broken.windows.dialogs.shown.size(), 1u);
    EXPECT_EQ(broken.windows.dialogs.shown[0].function, "MessageBoxExA");
    EXPECT_NE(broken.windows.dialogs.shown[0].text.find("english.lng"), std::string::npos)
        << broken.windows.dialogs.shown[0].text;
}

TEST(RunUpdate, ARunningHostIsAskedToQuit) {
    static const struct {
        const char* name;
        bool mapping;
        bool window;
        std::size_t searches;
        std::size_t posts;
    } cases[] = {
        {"not running", false, true, 0, 0},
        {"running", true, true, 2, 1},  // and once more before the write: has it quit?
        {"running, window not found", true, false, 1, 0},
    };
    for (const auto& row : cases) {
        Update update;
        update.windows.system.arguments = {"modest"};
        if (row.mapping) update.windows.hostSignals.mappings.insert("tilo_memfile");
        if (row.window) update.windows.hostSignals.windows["TTiloMainForm"] = WindowHandle{0x777};
        EXPECT_EQ(update.Run(), 0) << row.name;
        EXPECT_EQ(update.windows.hostSignals.mappingSizes, std::vector<std::uint32_t>{64}) << row.name;
        EXPECT_EQ(update.windows.hostSignals.windowSearches.size(), row.searches) << row.name;
        ASSERT_EQ(update.windows.hostSignals.posts.size(), row.posts) << row.name;
        if (row.posts) {
            const auto& post = update.windows.hostSignals.posts[0];
            EXPECT_EQ(post.window, WindowHandle{0x777});
            EXPECT_EQ(post.message, 0x12u);
            EXPECT_EQ(post.wParam, 0u);
            EXPECT_EQ(post.lParam, 0);
        }
    }
}

TEST(HostIsRunning, KeepsTheMappingOnlyWhenItExists) {
    FakeWindows windows;
    OwnedKernelHandle keep;
    EXPECT_FALSE(HostIsRunning(windows.platform, keep));
    EXPECT_EQ(windows.hostSignals.OpenHandleCount(), 0);
    windows.hostSignals.mappings.insert("tilo_memfile");
    EXPECT_TRUE(HostIsRunning(windows.platform, keep));
    EXPECT_EQ(windows.hostSignals.OpenHandleCount(), 1);
    keep.reset();
    EXPECT_EQ(windows.hostSignals.OpenHandleCount(), 0);
}

TEST(RunUpdate, OtherPackageKindsKeepTheVersionAtOffset4PlusThirtyTwo) {
    const std::string downgrade = "Question|A newer mavu.pak is installed.\r\nReplace it?";
    const struct {
        char versionByte;
        std::vector<std::string> questions;  // before the last one, whether to start Tilo
    } cases[] = {
        {33, {kInstallAsk}},             // version 1: equal, no downgrade question
        {34, {downgrade, kInstallAsk}},  // version 2: newer
        {1, {kInstallAsk}},              // 1 - 32 is below 1
    };
    for (const auto& row : cases) {
        Update update;
        update.windows.image.AddResource("mavu", "pak", "PAKS!payload");
        update.windows.files.AddFile(kHost + "mavu.pak", std::string("PAKS") + row.versionByte + "x");
        update.windows.dialogs.answers = {6, 6, 7};
        SharedState state;
        InitSharedState(update.windows.platform, state);
        state.PackageNameKey = "diduvud";
        state.PackageFileName = "mavu.pak";
        state.PackageVersion = 1;
        LangUnit lang(update.windows.platform, state);
        OwnedKernelHandle mapping;
        RunLog log(update.windows.platform);
        WindowStation station(update.windows.platform, log);
        EXPECT_EQ(RunUpdate(update.windows.platform, state, lang, mapping, log, station), UpdateOutcome::Installed);
        std::vector<std::string> boxes = row.questions;
        boxes.push_back(kFinalQuestion);
        EXPECT_EQ(update.Boxes(), boxes) << int(row.versionByte);
        EXPECT_EQ(update.windows.files.Contents(kHost + "mavu.pak"), "PAKS!payload");
        EXPECT_EQ(state.PackageFileName, "mavu") << "cut to its stem";
    }
}

}  // namespace
}  // namespace tilo
