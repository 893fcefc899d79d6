// The run log of whole updates through the program entry: what an administrator reads after a run.
#include <gtest/gtest.h>

#include "unit/update/update_fixture.h"
#include "update/command_line.h"
#include "update/own_version.h"

namespace tilo {
namespace {

const std::string kLog = "C:\\Logs\\run.log";
const std::string kTempLog = "C:\\Temp\\tilo-update.log";

// A version resource as the resource compiler lays it out: a header with its key, then VS_FIXEDFILEINFO.
std::string VersionResource(std::uint32_t high, std::uint32_t low) {
    std::string bytes(40, '\0');  // wLength, wValueLength, wType, L"VS_VERSION_INFO", padding
    for (const std::uint32_t value : {0xFEEF04BDu, 0x00010000u, high, low, high, low})
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes + std::string(28, '\0');
}

struct LoggedUpdate : Update {
    LoggedUpdate() {
        windows.files.AddDirectory("C:\\Logs");
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.environment["TEMP"] = "C:\\Temp";
        windows.image.AddResource("#1", "#16", VersionResource(0x00020003, 0x00040005));
    }
    // The texts of a log file's lines, without the mark and their time stamps.
    std::vector<std::string> LogTexts(const std::string& path) const {
        std::vector<std::string> texts;
        const auto file = windows.files.Contents(path);
        if (!file) return texts;
        std::string rest = file->substr(file->rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);
        for (std::size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
            const std::string line = rest.substr(0, end);
            EXPECT_EQ(line.substr(0, 31), "2026-12-12 09:05:07.042 [4711] ") << line;
            texts.push_back(line.substr(31));
        }
        EXPECT_EQ(rest, "") << "every line ends with CR LF";
        return texts;
    }
};

TEST(RunLogOfAWholeRun, NamesEveryStepOfASilentUpdate) {
    LoggedUpdate update;
    update.windows.system.arguments = {"modest", "runapp", "/log=" + kLog};
    update.windows.hostSignals.mappings.insert("tilo_memfile");
    update.windows.hostSignals.windows["TTiloMainForm"] = 0x77;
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

TEST(RunLogOfAWholeRun, EachStopLeavesItsBoxAndExitCode) {
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        std::vector<std::string> last;  // the log's last lines
    } cases[] = {
        {"user registry unreadable", [](FakeWindows& w) {
             w.registry.SetValue(kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 "Desktop", {kRegBinary, "\x01"});
         },
         {"Session 1, started on desktop \"WinSta0\\Default\"",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] No access to system registry",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no language files", [](FakeWindows& w) { w.files.Remove(kHost + "language\\english.lng"); },
         {"Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] Can't work with no english.lng file! | Please reinstall the program.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no tilo.exe", [](FakeWindows& w) { w.files.Remove(kHost + "tilo.exe"); },
         {"Tilo is not installed: no file C:\\Program Files\\Tilo\\tilo.exe",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] There's no Tilo installed. | Please install the program first.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"last-run folder", [](FakeWindows& w) {
             w.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", "D:\\Elsewhere");
         },
         {"Host folder D:\\Elsewhere\\ from \"TheLastRunFolder\"",
          "Tilo is not installed: the host folder D:\\Elsewhere\\ does not exist",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update] There's no Tilo installed. | Please install the program first.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"no administrator", [](FakeWindows& w) { w.processes.userIsAdmin = false; },
         {"Language file english.lng, language id 1033",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] Administrator rights | are needed.",
          "Answered: OK",
          "Exit code 2: refused before installing, nothing was written"}},
        {"own file changed", [](FakeWindows& w) { w.files.AddFile(w.image.modulePath, "MZ not stamped"); },
         {"Self-check: the updater's file was changed after the build",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] The updater is damaged.",
          "Answered: OK",
          "Exit code 3: the updater's own file is unreadable or changed, nothing was written"}},
        {"installed package locked", [](FakeWindows& w) {
             w.files.AddFile(kInstalled, "mavu\x02\x01");
             w.files.HoldOpen(kInstalled, {kGenericRead, kFileShareRead, -1});
             w.processes.holders = {{4242, "Tilo", 2, "C:\\PROGRAM FILES\\Tilo\\tilo.exe"}};
         },
         {"The installed package C:\\Program Files\\Tilo\\mavu.3bs stayed in use; its version cannot be read",
          "Holders of C:\\Program Files\\Tilo\\mavu.3bs: process 4242 \"Tilo\" in session 2, Tilo of the host folder",
          "Window station visible (UOI_FLAGS 1)",
          "Showing box [Tilo update (test)] Cannot open C:\\Program Files\\Tilo\\mavu.3bs.",
          "Answered: OK",
          "Exit code 4: the installed package stayed in use, the old file is unchanged"}},
        {"declined", [](FakeWindows& w) { w.dialogs.answers = {7}; },
         {"Showing question [Question] Live update will install Sound pack 1. | Go on?",
          "Answered: No",
          "Exit code 1: declined, nothing was written"}},
        {"write fails", [](FakeWindows& w) {
             w.files.AddDirectory(kInstalled);  // a folder in the package's way
             w.dialogs.answers = {6};
         },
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
         },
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
         },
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
         },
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
        update.Run();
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

TEST(RunLogOfAWholeRun, ALogThatCannotBeWrittenChangesNothing) {
    LoggedUpdate update;
    update.windows.system.arguments = {"modest", "/log=C:\\Missing\\run.log"};
    EXPECT_EQ(update.Run(), 0);
    EXPECT_TRUE(update.windows.dialogs.shown.empty());
    EXPECT_EQ(update.windows.files.Contents(kInstalled), Package());
    EXPECT_TRUE(update.EstimatedSize().has_value());
    EXPECT_EQ(update.windows.files.OpenHandleCount(), 0);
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
