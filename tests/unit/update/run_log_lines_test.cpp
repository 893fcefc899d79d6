// The run log of whole updates through the program entry: what an administrator reads after a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "unit/update/test_image.h"
#include "unit/update/update_fixture.h"
#include "update/command_line.h"
#include "update/own_version.h"

namespace tilo {
namespace {

TEST(RunLogOfAWholeRun, NamesEveryStepOfASilentUpdate) {
    LoggedUpdate update;
    update.windows.system.arguments = {"modest", "runapp", "/log=" + kLog};
    update.windows.hostSignals.mappings.insert("tilo_memfile");
    update.windows.hostSignals.windows["TTiloMainForm"] = WindowHandle{0x77};
    update.windows.hostSignals.onPost = [&](const auto&) { update.windows.hostSignals.windows.clear(); };
    EXPECT_EQ(update.Run(), 0);
    EXPECT_EQ(update.LogTexts(kLog), (std::vector<std::string>{
        "tilo-update.exe 2.3.4.5, command line: modest runapp /log=C:\\Logs\\run.log",
        "Windows: Windows 7 Professional 64-bit Service Pack 1; token elevated: no",
        "Mode: silent (modest), then Tilo is started (runapp); boxes: shown; log file: C:\\Logs\\run.log",
        "Session 1, started on desktop \"WinSta0\\Default\"",
        "Host folder C:\\Program Files\\Tilo\\ from the uninstall entry HKEY_LOCAL_MACHINE\\Software\\Microsoft\\"
        "Windows\\CurrentVersion\\Uninstall\\Tilo (64-bit view); administrator: yes",
        "Language file english.lng, language id 1033",
        "Tilo is running: asked to quit",
        "Self-check: the updater's file is intact",
        "No installed package C:\\Program Files\\Tilo\\mavu.3bs; carried version 1",
        "Tilo has quit: its window is gone as the package write starts",
        "Package written: C:\\Program Files\\Tilo\\mavu.3bs, 5006 bytes, 1 attempt",
        "Size record: \"EstimatedSize\" 7 KiB written to HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
        "CurrentVersion\\Uninstall\\Tilo (64-bit view)",
        "Window station visible (UOI_FLAGS 1)",
        "Tilo started directly: C:\\Program Files\\Tilo\\Tilo.exe",
        "Exit code 0: the package was installed",
    }));
    EXPECT_FALSE(update.windows.files.Exists(kTempLog)) << "a visible run writes only the log it was asked for";
}

TEST(RunLogOfAWholeRun, NamesTheQuestionsTheirAnswersAndTheVersions) {
    LoggedUpdate update;
    update.windows.system.arguments = {"/LOG=" + kLog};
    update.windows.files.AddFile(kInstalled, "mavu\x02\x05 newer");
    update.windows.dialogs.answers = {6, 6, 7};
    EXPECT_EQ(update.Run(), 0);
    const auto texts = update.LogTexts(kLog);
    const std::vector<std::string> tail(texts.begin() + 8, texts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
        "Installed package version 5, carried version 1",
        "Window station visible (UOI_FLAGS 1)",
        "Showing question [Question] A newer mavu.3bs is installed. | Replace it?",
        "Answered: Yes",
        "Showing question [Question] Live update will install Sound pack 1. | Go on?",
        "Answered: Yes",
        "Package written: C:\\Program Files\\Tilo\\mavu.3bs, 5006 bytes, 1 attempt",
        "Size record: \"EstimatedSize\" 7 KiB written to HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
        "CurrentVersion\\Uninstall\\Tilo (64-bit view)",
        "Showing question [Live update] Live update (Sound pack 1) is done. |  | Start Tilo now?",
        "Answered: No",
        "Tilo not started: the answer was No",
        "Exit code 0: the package was installed",
    }));
}

// Every way a run stops short of a plain install: its exit code, the boxes (function|caption|text|style|language),
// the installed package as it was, the size record only after a write was tried, Tilo not started, and the
// log's last lines.
TEST(RunUpdate, EachStopEndsWithItsBoxesExitCodeAndLog) {
    const std::string cantInstall = "MessageBoxA|Tilo update|Can't install file " + kInstalled + "|2097168|0";
    const std::string installAsk =
        "MessageBoxExA|Question|Live update will install Sound pack 1.\r\nGo on?|270372|1033";
    const std::string noTilo =
        "MessageBoxA|Tilo update|There's no Tilo installed.\r\nPlease install the program first.|2097168|0";
    const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        int exitCode;
        std::vector<std::string> boxes;
        bool sizeRecorded;
        std::vector<std::string> last;  // the log's last lines
    } cases[] = {
        {"user registry unreadable", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 "Desktop", {kRegBinary, "\x01"});
         }, 2, {"MessageBoxA|Tilo update|No access to system registry|2097168|0"}, false,
         {"Session 1, started on desktop \"WinSta0\\Default\"",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] No access to system registry",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no language files", [](FakeWindows& w) { w.files.Remove(kHost + "language\\english.lng"); }, 2,
         {"MessageBoxA|Tilo update|Can't work with no english.lng file!\r\nPlease reinstall the program.|2097168|0"},
         false,
         {"Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] Can't work with no english.lng file! | Please reinstall the program.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no tilo.exe", [](FakeWindows& w) { w.files.Remove(kHost + "tilo.exe"); }, 2, {noTilo}, false,
         {"Tilo is not installed: no file C:\\Program Files\\Tilo\\tilo.exe",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] There's no Tilo installed. | Please install the program first.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no tilo.exe, Russian locale", [](FakeWindows& w) {
             w.files.Remove(kHost + "tilo.exe");
             w.system.lcid = 1049;
         }, 2,
         {"MessageBoxExA|Обновление программы \"Тило\"|Нет установленной программы \"Тило\"!\r\n"
          "Пожалуйста, сначала установите её.|2097168|25"}, false,
         {"Answered: OK", "Exit code 2: refused before installing, nothing was written"}},
        {"last-run folder without tilo.exe wins over the uninstall entry", [](FakeWindows& w) {
             w.files.AddDirectory("D:\\Elsewhere");
             w.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", "D:\\Elsewhere");
         }, 2, {noTilo}, false,
         {"Host folder D:\\Elsewhere\\ from \"TheLastRunFolder\"",
          "Tilo is not installed: no file D:\\Elsewhere\\tilo.exe",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] There's no Tilo installed. | Please install the program first.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"last-run folder that does not exist", [](FakeWindows& w) {
             w.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", "D:\\Elsewhere");
         }, 2, {noTilo}, false,
         {"Host folder D:\\Elsewhere\\ from \"TheLastRunFolder\"",
          "Tilo is not installed: the host folder D:\\Elsewhere\\ does not exist",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] There's no Tilo installed. | Please install the program first.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no administrator", [](FakeWindows& w) { w.session.userIsAdmin = false; }, 2,
         {"MessageBoxExA|Tilo update (test)|Administrator rights\r\nare needed.|2097168|1033"}, false,
         {"Language file english.lng, language id 1033",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] Administrator rights | are needed.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"own file unreadable", [](FakeWindows& w) { w.files.FailOpen(w.image.modulePath); }, 3,
         {"MessageBoxExA|Tilo update (test)|Cannot verify the updater.|2097168|1033"}, false,
         {"Self-check: the updater's file cannot be read",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] Cannot verify the updater.",
          "Answered: OK",
          "Exit code 3: the updater's own file is unreadable or changed, nothing was written"}},
        {"own file changed", [](FakeWindows& w) {
             auto image = test_image::StampedImage();
             image[test_image::kText] ^= 0x40;
             w.files.AddFile(w.image.modulePath, std::string(image.begin(), image.end()));
         }, 3, {"MessageBoxExA|Tilo update (test)|The updater is damaged.|2097168|1033"}, false,
         {"Self-check: the updater's file was changed after the build",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] The updater is damaged.",
          "Answered: OK",
          "Exit code 3: the updater's own file is unreadable or changed, nothing was written"}},
        {"own file never stamped", [](FakeWindows& w) { w.files.AddFile(w.image.modulePath, "MZ not stamped"); }, 3,
         {"MessageBoxExA|Tilo update (test)|The updater is damaged.|2097168|1033"}, false,
         {"Self-check: the updater's file was changed after the build",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] The updater is damaged.",
          "Answered: OK",
          "Exit code 3: the updater's own file is unreadable or changed, nothing was written"}},
        {"installed package locked", [](FakeWindows& w) {
             w.files.AddFile(kInstalled, "mavu\x02\x01");
             w.files.HoldOpen(kInstalled, {kGenericRead, kFileShareRead, -1});
             w.processes.holders = {{4242, "Tilo", 2, "C:\\PROGRAM FILES\\Tilo\\tilo.exe"}};
         }, 4, {"MessageBoxExA|Tilo update (test)|Cannot open " + kInstalled + ".|2097168|1033"}, false,
         {"The installed package C:\\Program Files\\Tilo\\mavu.3bs stayed in use; its version cannot be read",
          "Holders of C:\\Program Files\\Tilo\\mavu.3bs: process 4242 \"Tilo\" in session 2, Tilo of the host folder",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] Cannot open C:\\Program Files\\Tilo\\mavu.3bs.",
          "Answered: OK",
          "Exit code 4: the installed package stayed in use, the old file is unchanged"}},
        {"declined", [](FakeWindows& w) { w.dialogs.answers = {7}; }, 1, {installAsk}, false,
         {"Showing question [Question] Live update will install Sound pack 1. | Go on?",
          "Answered: No",
          "Exit code 1: declined, nothing was written"}},
        {"write fails", [](FakeWindows& w) {
             w.files.AddDirectory(kInstalled);  // a folder in the package's way
             w.dialogs.answers = {6};
         }, 5, {installAsk, cantInstall}, true,
         {"Showing question [Question] Live update will install Sound pack 1. | Go on?",
          "Answered: Yes",
          "Showing box [Tilo update] Can't install file C:\\Program Files\\Tilo\\mavu.3bs",
          "Answered: OK",
          "Package not written: C:\\Program Files\\Tilo\\mavu.3bs, 5006 bytes, 1 attempt, Windows error 5 (Access is "
          "denied)",
          "Size record: \"EstimatedSize\" 2 KiB written to HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
          "CurrentVersion\\Uninstall\\Tilo (64-bit view)",
          "Tilo not started: the package was not written",
          "Exit code 5: the package could not be written, the old file is unchanged"}},
        {"package held through every attempt: replaced at the next restart", [](FakeWindows& w) {
             w.system.arguments.push_back("modest");
             w.files.AddFile(kInstalled, "mavu\x02\x00");
             w.files.HoldOpen(kInstalled, {kGenericRead, 0, -1});
         }, 3010, {}, true,
         {"Package not written: C:\\Program Files\\Tilo\\mavu.3bs, 5006 bytes, 17 attempts, Windows error 5 (Access "
          "is denied); the file stayed in use",
          "Holders of C:\\Program Files\\Tilo\\mavu.3bs: the Restart Manager names none",
          "Package written beside the held one: C:\\Program Files\\Tilo\\~mavu.3bs.zqttwxqc.tmp replaces "
          "C:\\Program Files\\Tilo\\mavu.3bs at the next restart; a restart completes the update",
          "Size record: \"EstimatedSize\" 7 KiB written to HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
          "CurrentVersion\\Uninstall\\Tilo (64-bit view)",
          "Tilo not started: no \"runapp\"",
          "Exit code 3010: the package replaces the held one at the next restart"}},
        {"package held, the pending renames cannot be rewritten safely", [](FakeWindows& w) {
             w.system.arguments.push_back("modest");
             w.files.AddFile(kInstalled, "mavu\x02\x00");
             w.files.HoldOpen(kInstalled, {kGenericRead, 0, -1});
             w.registry.SetValue(kHkeyLocalMachine, fake::kSessionManager, fake::kPendingRenames, {kRegMultiSz, "x"});
         }, 4, {cantInstall}, true,
         {"Temporary files beside C:\\Program Files\\Tilo\\mavu.3bs kept: PendingFileRenameOperations has an odd "
          "number of bytes",
          "Package not written: C:\\Program Files\\Tilo\\mavu.3bs, 5006 bytes, 17 attempts, Windows error 5 (Access "
          "is denied); the file stayed in use",
          "Holders of C:\\Program Files\\Tilo\\mavu.3bs: the Restart Manager names none",
          "No replacement at the next restart: PendingFileRenameOperations has an odd number of bytes; "
          "C:\\Program Files\\Tilo\\~mavu.3bs.zqttwxqc.tmp deleted",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] Can't install file C:\\Program Files\\Tilo\\mavu.3bs",
          "Answered: OK",
          "Size record: \"EstimatedSize\" 2 KiB written to HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
          "CurrentVersion\\Uninstall\\Tilo (64-bit view)",
          "Tilo not started: no \"runapp\"",
          "Exit code 4: the installed package stayed in use, the old file is unchanged"}},
        {"unexpected error", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyCurrentUser, kSettings, "TheLastRunFolder", {kRegDword, "\x01\x00\x00\x00"});
         }, 6,
         {"MessageBoxA|Tilo update|The registry value \"TheLastRunFolder\" is not a text value.\r\nThe update has "
          "stopped.|2097168|0"}, false,
         {"Stopped by an unexpected error: The registry value \"TheLastRunFolder\" is not a text value. (key "
          "HKEY_CURRENT_USER\\Software\\Vesk's\\Tilo, value type REG_DWORD)",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] The registry value \"TheLastRunFolder\" is not a text value. | The update has "
          "stopped.",
          "Answered: OK",
          "Exit code 6: an unexpected error stopped the run"}},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = {"/log=" + kLog};
        row.arrange(update.windows);
        const auto before = update.windows.files.Contents(kInstalled);
        EXPECT_EQ(update.Run(), row.exitCode) << row.name;
        std::vector<std::string> boxes;
        for (const auto& box : update.windows.dialogs.shown)
            boxes.push_back(box.function + "|" + box.caption + "|" + box.text + "|" + std::to_string(box.style) + "|" +
                            std::to_string(box.language));
        EXPECT_EQ(boxes, row.boxes) << row.name;
        EXPECT_EQ(update.windows.files.Contents(kInstalled), before) << row.name;
        EXPECT_EQ(update.EstimatedSize().has_value(), row.sizeRecorded) << row.name;
        EXPECT_FALSE(update.HostStarted()) << row.name;
        EXPECT_EQ(update.windows.registry.OpenKeyCount(), 0) << row.name;
        const auto texts = update.LogTexts(kLog);
        ASSERT_GE(texts.size(), row.last.size()) << row.name;
        EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(row.last.size()), texts.end()),
                  row.last)
            << row.name;
    }
}

TEST(RunLogOfAWholeRun, WhereNobodySeesTheStationNoBoxWaitsAndTheLogGoesToTemp) {
    static const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(FakeWindows&)> arrange;
        int exitCode;
        std::vector<std::string> last;
    } cases[] = {
        {"the first question counts as No", {}, [](FakeWindows&) {}, 1,
         {"Not shown question [Question] Live update will install Sound pack 1. | Go on? -> counts as No",
          "Exit code 1: declined, nothing was written"}},
        {"a stop's box", {"modest"}, [](FakeWindows& w) { w.files.Remove(kHost + "tilo.exe"); }, 2,
         {"Not shown box [Tilo update] There's no Tilo installed. | Please install the program first.",
          "Exit code 2: refused before installing, nothing was written"}},
        {"a silent update without runapp", {"modest"}, [](FakeWindows&) {}, 0,
         {"Tilo not started: no \"runapp\"", "Exit code 0: the package was installed"}},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.session.processSession = 0;  // a service's session, Windows 7
        update.windows.session.startupDesktop = "";
        update.windows.system.arguments = row.arguments;
        update.windows.dialogs.answers = {6, 6};
        row.arrange(update.windows);
        EXPECT_EQ(update.Run(), row.exitCode) << row.name;
        EXPECT_TRUE(update.windows.dialogs.shown.empty()) << row.name;
        EXPECT_EQ(update.windows.session.stationQueries, 0) << row.name << ": session 0 needs no user32";
        const auto texts = update.LogTexts(kTempLog);
        ASSERT_GE(texts.size(), 5u + row.last.size()) << row.name;
        EXPECT_EQ(texts[3], "Session 0, started on the default desktop (none named)") << row.name;
        EXPECT_EQ(texts[4], "Window station not visible (session 0 is never interactive): no box is shown, every "
                            "question counts as No") << row.name;
        EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(row.last.size()), texts.end()),
                  row.last)
            << row.name;
    }
}

TEST(RunLogOfAWholeRun, ASummaryLineSaysHowTheRunGoes) {
    static const struct {
        std::vector<std::string> arguments;
        std::optional<std::uint32_t> stationFlags;
        std::string log;  // the file to read
        std::string summary;
    } cases[] = {
        {{"/log=" + kLog}, kWsfVisible, kLog,
         "Mode: interactive (asks before it installs); boxes: shown; log file: C:\\Logs\\run.log"},
        {{}, 0u, kTempLog, "Mode: interactive (asks before it installs); boxes: shown; log file: none asked for"},
        {{"MODEST", "/log"}, kWsfVisible, kTempLog,
         "Mode: silent (modest), Tilo is not started; boxes: shown; log file: C:\\Temp\\tilo-update.log"},
        {{"modest", "runapp", "/quiet"}, kWsfVisible, kTempLog,
         "Mode: silent (modest), then Tilo is started (runapp); boxes: none (/quiet); log file: "
         "C:\\Temp\\tilo-update.log"},
        {{"runapp", "/log=" + kLog}, kWsfVisible, kLog,
         "Mode: interactive (asks before it installs); boxes: shown; log file: C:\\Logs\\run.log"},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = row.arguments;
        update.windows.session.stationFlags = row.stationFlags;
        update.windows.dialogs.answers = {7};  // No, where the question is shown
        update.Run();
        const auto texts = update.LogTexts(row.log);
        ASSERT_GE(texts.size(), 3u) << row.summary;
        EXPECT_EQ(texts[2], row.summary);
    }
}

TEST(RunLogOfAWholeRun, SaysWhetherTiloQuitBeforeThePackageWrite) {
    static const struct {
        const char* name;
        bool running;
        bool quits;
        std::string line;  // the line before "Package written"
    } cases[] = {
        {"quit when asked", true, true, "Tilo has quit: its window is gone as the package write starts"},
        {"still there", true, false,
         "Tilo's window is still there as the package write starts: the write waits for it"},
        {"not running", false, false, "No installed package C:\\Program Files\\Tilo\\mavu.3bs; carried version 1"},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = {"modest", "/log=" + kLog};
        if (row.running) {
            update.windows.hostSignals.mappings.insert("tilo_memfile");
            update.windows.hostSignals.windows["TTiloMainForm"] = WindowHandle{0x77};
        }
        if (row.quits)
            update.windows.hostSignals.onPost = [&](const auto&) {
                update.windows.hostSignals.windows.clear();
                update.windows.hostSignals.mappings.clear();
            };
        EXPECT_EQ(update.Run(), 0) << row.name;
        const auto texts = update.LogTexts(kLog);
        const auto written = std::find_if(texts.begin(), texts.end(),
                                          [](const std::string& text) { return text.rfind("Package written", 0) == 0; });
        ASSERT_NE(written, texts.begin()) << row.name;
        ASSERT_NE(written, texts.end()) << row.name;
        EXPECT_EQ(*(written - 1), row.line) << row.name;
    }
}

TEST(RunLogOfAWholeRun, ASilentRunNamesTheVersionItReplacesWithoutWaiting) {
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        std::vector<std::string> lines;  // after the self-check
        std::size_t sleeps;
    } cases[] = {
        {"none installed", [](FakeWindows&) {},
         {"No installed package C:\\Program Files\\Tilo\\mavu.3bs; carried version 1"}, 0},
        {"an older one", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x00 older"); },
         {"Installed package version 0, carried version 1"}, 0},
        {"the same", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x01"); },
         {"Installed package version 1, carried version 1"}, 0},
        {"a newer one, replaced as modest does", [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x05"); },
         {"Installed package version 5, carried version 1",
          "Warning: the installed package is newer than the carried one and is replaced (modest asks no question)"},
         0},
        // The write then waits for the holder as always; the look before it does not.
        {"held by a process that lets go later", [](FakeWindows& w) {
             w.files.AddFile(kInstalled, "mavu\x02\x05");
             w.files.HoldOpen(kInstalled, {kGenericRead | kGenericWrite, 0, 2});
         },
         {"The installed package's version cannot be read without waiting (Windows error 32 (The process cannot "
          "access the file because it is being used by another process)); carried version 1"},
         1},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = {"modest", "/log=" + kLog};
        row.arrange(update.windows);
        EXPECT_EQ(update.Run(), 0) << row.name;
        EXPECT_EQ(update.windows.system.sleeps.size(), row.sleeps) << row.name;
        const auto texts = update.LogTexts(kLog);
        const auto check = std::find(texts.begin(), texts.end(), "Self-check: the updater's file is intact");
        ASSERT_LE(row.lines.size(), static_cast<std::size_t>(texts.end() - check - 1)) << row.name;
        EXPECT_EQ(std::vector<std::string>(check + 1, check + 1 + static_cast<std::ptrdiff_t>(row.lines.size())),
                  row.lines)
            << row.name;
        EXPECT_EQ(update.windows.files.Contents(kInstalled), Package()) << row.name;
    }
}

TEST(RunLogOfAWholeRun, ALogThatCannotTakeTheLinesGivesWayToTheDefaultFileAndChangesNothing) {
    const std::string defaultFile = "The log goes to the default file \"" + kTempLog + "\" instead";
    const std::string kOwnExe = "C:\\Downloads\\tilo-update.exe";
    static const struct {
        const char* name;
        std::string option;
        std::function<void(FakeWindows&)> arrange;
        std::string written;               // the file that holds the log
        std::vector<std::string> reasons;  // lines near its top, in this order
    } cases[] = {
        // Files that cannot take the log.
        {"a folder that does not exist", "/log=C:\\Missing\\run.log", [](FakeWindows&) {}, kTempLog,
         {"The log file \"C:\\Missing\\run.log\" cannot be written (Windows error 3 (The system cannot find the path "
          "specified))", defaultFile}},
        {"a device", "/log=\\\\.\\COM1", [](FakeWindows& w) { w.files.AddDevice("\\\\.\\COM1", kFileTypeChar); },
         kTempLog, {"The log file \"\\\\.\\COM1\" is not written: it is a character device, not a file on a disk",
                    defaultFile}},
        {"a planted link, the name beside it taken too", "/log=" + kLog, [](FakeWindows& w) {
             w.files.AddFile("C:\\Users\\Eve\\target.txt", "mine");
             w.files.AddHardLink(kLog, "C:\\Users\\Eve\\target.txt");
             w.files.AddFile("C:\\Logs\\run-20261212-090507-4711.log", "planted");
         }, kTempLog, {"The log file \"" + kLog + "\" is not written: it has 2 links", defaultFile}},
        {"a planted link, a new name beside it", "/log=" + kLog, [](FakeWindows& w) {
             w.files.AddFile("C:\\Users\\Eve\\target.txt", "mine");
             w.files.AddHardLink(kLog, "C:\\Users\\Eve\\target.txt");
         }, "C:\\Logs\\run-20261212-090507-4711.log",
         {"The log file \"" + kLog + "\" is not written: it has 2 links; the log goes to \"C:\\Logs\\run-20261212-"
          "090507-4711.log\" instead"}},
        // Files that the update reads, writes or runs.
        {"the package", "/log=" + kInstalled, [](FakeWindows& w) { w.files.AddFile(kInstalled, "mavu\x02\x00"); },
         kTempLog, {"The log file \"" + kInstalled + "\" is not written: the update writes package files of this kind "
                    "(.3bs)", defaultFile}},
        {"the package not there yet, with a trailing dot", "/log=C:\\Program Files\\Tilo\\MAVU.3BS.",
         [](FakeWindows&) {}, kTempLog,
         {"The log file \"C:\\Program Files\\Tilo\\MAVU.3BS.\" is not written: the update writes package files of "
          "this kind (.3bs)", defaultFile}},
        {"a stream of the package", "/log:" + kInstalled + ":log", [](FakeWindows&) {}, kTempLog,
         {"The log file \"" + kInstalled + ":log\" is not written: the update writes package files of this kind "
          "(.3bs)", defaultFile}},
        {"a temporary or pending file", "/log=" + kHost + "~mavu.3bs.abcdefgh.tmp", [](FakeWindows&) {}, kTempLog,
         {"The log file \"" + kHost + "~mavu.3bs.abcdefgh.tmp\" is not written: the update writes temporary files of "
          "this kind", defaultFile}},
        {"the short name of one", "/log=" + kHost + "~MAVU3~1.TMP", [](FakeWindows&) {}, kTempLog,
         {"The log file \"" + kHost + "~MAVU3~1.TMP\" is not written: the update writes temporary files of this kind",
          defaultFile}},
        {"a language file", "/log=" + kHost + "language\\english.lng", [](FakeWindows&) {}, kTempLog,
         {"The log file \"" + kHost + "language\\english.lng\" is not written: the update reads language files of "
          "this kind (.lng)", defaultFile}},
        {"tilo.exe", "/log=" + kHost + "Tilo.exe", [](FakeWindows&) {}, kTempLog,
         {"The log file \"" + kHost + "Tilo.exe\" is not written: it is a program (.exe), such as tilo.exe or the "
          "updater itself", defaultFile}},
        {"the updater itself", "/log=" + kOwnExe, [](FakeWindows&) {}, kTempLog,
         {"The log file \"" + kOwnExe + "\" is not written: it is a program (.exe), such as tilo.exe or the updater "
          "itself", defaultFile}},
        // The colon form is /log=.
        {"/log:PATH", "/LOG:" + kLog, [](FakeWindows&) {}, kLog, {}},
    };
    for (const auto& row : cases) {
        LoggedUpdate update;
        update.windows.system.arguments = {"modest", "runapp", row.option};
        row.arrange(update.windows);
        std::map<std::string, std::optional<std::string>> before;
        for (const std::string& file : {kHost + "tilo.exe", kHost + "language\\english.lng", kOwnExe,
                                        std::string("C:\\Users\\Eve\\target.txt"), kLog})
            before[file] = update.windows.files.Contents(file);
        EXPECT_EQ(update.Run(), 0) << row.name;
        EXPECT_EQ(update.windows.files.Contents(kInstalled), Package()) << row.name;
        EXPECT_TRUE(update.HostStarted()) << row.name;
        for (const auto& [file, bytes] : before)
            if (file != row.written) EXPECT_EQ(update.windows.files.Contents(file), bytes) << row.name << ": " << file;
        EXPECT_FALSE(update.windows.files.Exists(kHost + "~MAVU3~1.TMP")) << row.name;
        const auto texts = update.LogTexts(row.written);
        ASSERT_GE(texts.size(), 3 + row.reasons.size()) << row.name;
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 2 + row.reasons.size()), row.reasons)
            << row.name;
        EXPECT_NE(texts[2 + row.reasons.size()].find("; log file: " + row.written), std::string::npos)
            << row.name << ": the summary names the file that holds the log";
        EXPECT_EQ(texts.back(), "Exit code 0: the package was installed") << row.name;
    }
}

TEST(RunLogOfAWholeRun, WhereNobodySeesTheStationALogThatCannotBeWrittenKeepsTheDefaultOne) {
    LoggedUpdate update;
    update.windows.session.processSession = 0;
    update.windows.system.arguments = {"modest", "/log=C:\\Missing\\run.log"};
    EXPECT_EQ(update.Run(), 0);
    const auto texts = update.LogTexts(kTempLog);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[3], "The log goes to the default file \"" + kTempLog + "\" instead");
    EXPECT_EQ(texts.back(), "Exit code 0: the package was installed");
}

TEST(RunLogOfAWholeRun, TheDefaultFileThatCannotBeWrittenIsTriedOnce) {
    LoggedUpdate update;
    update.windows.processes.environment["TEMP"] = "C:\\Missing";
    update.windows.session.processSession = 0;
    update.windows.system.arguments = {"modest", "/log"};
    EXPECT_EQ(update.Run(), 0);
    int opens = 0;
    for (const auto& open : update.windows.files.opens) opens += open.path == "C:\\Missing\\tilo-update.log";
    EXPECT_EQ(opens, 1);
}

// A write that has to wait says so at its first refusal, once, and the count of attempts follows.
TEST(RunLogOfAWholeRun, TheFirstRefusedWriteSaysWhyTheRunPauses) {
    for (const int releaseAfter : {3, -1}) {
        LoggedUpdate update;
        update.windows.system.arguments = {"modest", "/log=" + kLog};
        update.windows.files.AddFile(kInstalled, "mavu\x02\x00");
        update.windows.files.HoldOpen(kInstalled, {kGenericRead, 0, releaseAfter});
        update.Run();
        const auto texts = update.LogTexts(kLog);
        const std::string inUse = "Package in use: " + kInstalled +
                                  ", Windows error 5; trying again, at most 17 attempts 256 ms apart";
        EXPECT_EQ(std::count(texts.begin(), texts.end(), inUse), 1) << releaseAfter;
        const auto written = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
            return text.rfind("Package written: ", 0) == 0 || text.rfind("Package not written: ", 0) == 0;
        });
        ASSERT_NE(written, texts.end()) << releaseAfter;
        EXPECT_LT(std::find(texts.begin(), texts.end(), inUse), written) << releaseAfter;
        if (releaseAfter < 0)
            EXPECT_NE(written->find(", 17 attempts"), std::string::npos) << *written;
        else
            EXPECT_EQ(written->rfind("Package written: ", 0), 0u) << *written;
        EXPECT_EQ(written->find(", 1 attempt,"), std::string::npos) << *written << ": no wait";
    }
}

TEST(CommandLine, OptionsComeOutBeforeTheSwitchesAreRead) {
    static const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> switches;
        std::optional<std::string> logPath;
        std::vector<std::string> unknown;
        bool quiet = false;
        bool usage = false;
    } cases[] = {
        {{}, {}, std::nullopt, {}},
        {{"modest", "runapp"}, {"modest", "runapp"}, std::nullopt, {}},
        {{"modest", "runapp", "/log"}, {"modest", "runapp"}, "", {}},
        {{"/log", "modest", "runapp"}, {"modest", "runapp"}, "", {}},
        {{"modest", "/LOG", "RUNAPP"}, {"modest", "RUNAPP"}, "", {}},
        {{"/Log=C:\\x.log", "modest"}, {"modest"}, "C:\\x.log", {}},
        {{"/log=C:\\With Blanks\\x.log"}, {}, "C:\\With Blanks\\x.log", {}},  // /log="C:\With Blanks\x.log"
        {{"/log=\"C:\\Quoted\\x.log\""}, {}, "C:\\Quoted\\x.log", {}},
        {{"/log=", "modest"}, {"modest"}, "", {}},
        {{"/log=a.log", "/log=b.log"}, {}, "b.log", {}},
        {{"", "modest"}, {"", "modest"}, std::nullopt, {}},
        // The colon form that many tools write; the name ends at the first separator.
        {{"/LOG:C:\\x.log"}, {}, "C:\\x.log", {}},
        {{"/log:\"C:\\With Blanks\\x=1.log\""}, {}, "C:\\With Blanks\\x=1.log", {}},
        {{"/log=C:\\a:b.log"}, {}, "C:\\a:b.log", {}},
        // /quiet and the usage, in any letter case; with a value they are unknown.
        {{"/quiet", "modest"}, {"modest"}, std::nullopt, {}, true},
        {{"modest", "/QUIET", "runapp"}, {"modest", "runapp"}, std::nullopt, {}, true},
        {{"/?"}, {}, std::nullopt, {}, false, true},
        {{"/Help", "modest"}, {"modest"}, std::nullopt, {}, false, true},
        {{"-?"}, {}, std::nullopt, {}, false, true},
        {{"/quiet=1", "/?=x"}, {}, std::nullopt, {"/quiet=1", "/?=x"}},
        {{"/S", "modest", "/x=1", "/logfile", "/"}, {"modest"}, std::nullopt, {"/S", "/x=1", "/logfile", "/"}},
        {{"-quiet", "--help"}, {"-quiet", "--help"}, std::nullopt, {}},
    };
    for (const auto& row : cases) {
        const CommandLine line = ParseCommandLine(row.arguments);
        EXPECT_EQ(line.switches, row.switches) << QuotedArguments(row.arguments);
        EXPECT_EQ(line.logPath, row.logPath) << QuotedArguments(row.arguments);
        EXPECT_EQ(line.unknownOptions, row.unknown) << QuotedArguments(row.arguments);
        EXPECT_EQ(line.quiet, row.quiet) << QuotedArguments(row.arguments);
        EXPECT_EQ(line.usageAsked, row.usage) << QuotedArguments(row.arguments);
    }
}

TEST(OwnVersion, ReadsTheFixedFileInfo) {
    FakeWindows windows;
    EXPECT_EQ(OwnVersion(windows.image), "unknown");
    windows.image.AddResource("#1", "#16", VersionResource(0x000A0000, 0x0001FFFF));
    EXPECT_EQ(OwnVersion(windows.image), "10.0.1.65535");
}

}  // namespace
}  // namespace tilo
