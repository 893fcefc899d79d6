// How Tilo is started at the end of an update: as the user would have started it, never as SYSTEM, and once.
#include "update/host_start.h"

#include <gtest/gtest.h>

#include "unit/update/update_fixture.h"

namespace tilo {
namespace {

const std::string kHostExe = kHost + "Tilo.exe";
const std::string kThroughShell = "Tilo started through the desktop shell, as the desktop user: " + kHostExe;
const std::string kDirectly = "Tilo started directly: " + kHostExe;
constexpr std::int32_t kNoLocalServer = static_cast<std::int32_t>(0x80040152u);  // REGDB_E_CLASSNOTREG's kin
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80004005u);         // E_FAIL

TEST(StartHostAsUser, TakesTheWayTheStationAndTheTokenAllow) {
    enum Way { None, Shell, Direct, Session };
    static const struct {
        const char* name;
        bool elevated;
        const char* account;
        ShellStartResult shell;
        std::optional<std::uint32_t> stationFlags;
        std::uint32_t startError;  // of the start as a session's user
        std::vector<Way> tried;    // the ways tried, in order
        std::uint32_t session;     // where the session's user was asked for
        std::vector<std::string> logged;
    } cases[] = {
        // An administrator on the visible desktop: the shell's token, else a start of its own.
        {"not elevated: directly", false, fake::kOwnUserSid, {ShellStep::ShellExecute, 0}, kWsfVisible, 0, {Direct},
         0, {kDirectly}},
        {"elevated: through the shell", true, fake::kOwnUserSid, {ShellStep::ShellExecute, 0}, kWsfVisible, 0,
         {Shell}, 0, {kThroughShell + " (0x00000000)"}},
        {"elevated: the shell answers S_FALSE, which is success", true, fake::kOwnUserSid,
         {ShellStep::ShellExecute, 1}, kWsfVisible, 0, {Shell}, 0, {kThroughShell + " (0x00000001)"}},
        {"elevated: the shell's ShellExecute fails", true, fake::kOwnUserSid, {ShellStep::ShellExecute, kFailed},
         kWsfVisible, 0, {Shell, Direct}, 0,
         {"The desktop shell cannot start Tilo: the shell's ShellExecute failed (0x80004005); starting it directly",
          kDirectly}},
        {"elevated, no shell: directly", true, fake::kOwnUserSid, {ShellStep::ShellWindows, kNoLocalServer},
         kWsfVisible, 0, {Shell, Direct}, 0,
         {"The desktop shell cannot start Tilo: the shell's list of windows cannot be reached (0x80040152); "
          "starting it directly",
          kDirectly}},
        {"elevated, no desktop window: its own S_FALSE", true, fake::kOwnUserSid, {ShellStep::DesktopWindow, 1},
         kWsfVisible, 0, {Shell, Direct}, 0,
         {"The desktop shell cannot start Tilo: the shell has no desktop window (0x00000001); starting it directly",
          kDirectly}},
        {"elevated, the shell hangs: not started, never twice", true, fake::kOwnUserSid,
         {ShellStep::Timeout, static_cast<std::int32_t>(0x800705B4u)}, kWsfVisible, 0, {Shell}, 0,
         {"Tilo not started: the desktop shell did not answer within 5000 ms"}},
        {"elevated, station unknown: as a visible one", true, fake::kOwnUserSid, {ShellStep::ShellExecute, 0},
         std::nullopt, 0, {Shell}, 0, {kThroughShell}},
        // A service account on the visible desktop (an agent that shows its installs, psexec -s -i): the user of
        // its own session, never its own token.
        {"SYSTEM, visible: the session's user", true, "S-1-5-18", {ShellStep::ShellExecute, 0}, kWsfVisible, 0,
         {Session}, 2,
         {"The updater runs as S-1-5-18: Tilo is started only as the user of its session",
          "Tilo started in session 2 as the user logged on there"}},
        {"SYSTEM without the elevation flag, visible, nobody logged on", false, "S-1-5-18",
         {ShellStep::ShellExecute, 0}, kWsfVisible, 1008, {Session}, 2,
         {"Tilo not started: no user of session 2 could start it (Windows error 1008 (An attempt was made to "
          "reference a token that does not exist))"}},
        {"LocalService, visible", false, "S-1-5-19", {ShellStep::ShellExecute, 0}, kWsfVisible, 1314, {Session}, 2,
         {"The updater runs as S-1-5-19: Tilo is started only as the user of its session",
          "Tilo not started: no user of session 2 could start it (Windows error 1314"}},
        // Nobody sees the station: the console's user, or nobody.
        {"invisible: the console user", true, fake::kOwnUserSid, {ShellStep::ShellExecute, 0}, 0u, 0, {Session}, 3,
         {"Tilo started in console session 3 as the user logged on there"}},
        {"invisible, SYSTEM: the console user", true, "S-1-5-18", {ShellStep::ShellExecute, 0}, 0u, 0, {Session}, 3,
         {"Tilo started in console session 3 as the user logged on there"}},
        {"invisible, nobody logged on", false, fake::kOwnUserSid, {ShellStep::ShellExecute, 0}, 0u, 1008, {Session},
         3, {"Tilo not started: no user of console session 3 could start it (Windows error 1008 (An attempt was made "
             "to reference a token that does not exist))"}},
    };
    for (const auto& row : cases) {
        Update update;
        update.windows.files.AddDirectory("C:\\Logs");
        update.windows.system.arguments = {"modest", "runapp", "/log=C:\\Logs\\run.log"};
        update.windows.session.elevated = row.elevated;
        update.windows.session.userSid = row.account;
        update.windows.session.stationFlags = row.stationFlags;
        update.windows.session.processSession = 2;
        update.windows.session.consoleSession = 3;
        update.windows.session.startError = row.startError;
        update.windows.processes.desktopShellResult = row.shell;
        EXPECT_EQ(update.Run(), 0) << row.name;
        const auto& shell = update.windows.processes.desktopShellCalls;
        const auto& direct = update.windows.processes.shellCalls;
        const auto& session = update.windows.session.starts;
        std::vector<Way> tried;
        for (std::size_t i = 0; i < shell.size(); ++i) tried.push_back(Shell);
        for (std::size_t i = 0; i < direct.size(); ++i) tried.push_back(Direct);
        for (std::size_t i = 0; i < session.size(); ++i) tried.push_back(Session);
        ASSERT_EQ(tried, row.tried) << row.name;
        if (!shell.empty()) {
            EXPECT_EQ(shell[0].file, kHostExe) << row.name;
            EXPECT_EQ(shell[0].parameters, "") << row.name;
            EXPECT_EQ(shell[0].directory, kHost) << row.name << ": the host folder is its working folder";
            EXPECT_EQ(shell[0].show, kSwShowNormal) << row.name;
            EXPECT_EQ(update.windows.processes.desktopShellWaits, std::vector<std::uint32_t>{5000}) << row.name;
        }
        if (!direct.empty()) {
            EXPECT_EQ(direct[0].file, kHostExe) << row.name;
            EXPECT_EQ(direct[0].currentDirectory, kHost) << row.name;
        }
        if (!session.empty()) {
            EXPECT_EQ(session[0].session, row.session) << row.name;
            EXPECT_EQ(session[0].application, kHostExe) << row.name;
            EXPECT_EQ(session[0].commandLine, "\"" + kHostExe + "\"") << row.name;
            EXPECT_EQ(session[0].directory, kHost) << row.name;
            EXPECT_EQ(session[0].desktop, "winsta0\\default") << row.name;
            EXPECT_EQ(session[0].show, kSwShowNormal) << row.name;
        }
        const std::string log = update.windows.files.Contents("C:\\Logs\\run.log").value_or("");
        std::size_t at = 0;
        for (const std::string& line : row.logged) {
            at = log.find("] " + line, at);
            EXPECT_NE(at, std::string::npos) << row.name << ": " << line << "\n" << log;
        }
    }
}

// A folder whose name holds %NAME% of a defined variable (a literal "%APPDATA%" folder that an installer left):
// the shell's ways may expand it and start another program; Tilo is started by the path as it stands, or not.
TEST(StartHostAsUser, APathWithPercentSignsIsStartedAsItStands) {
    static const struct {
        const char* name;
        std::string folder;
        bool elevated;
        std::optional<std::uint32_t> stationFlags;
        bool starts;
        std::string logged;
        bool system = false;
    } cases[] = {
        {"not elevated", "C:\\pct\\%USERNAME%\\", false, kWsfVisible, true,
         "Tilo started directly: C:\\pct\\%USERNAME%\\Tilo.exe"},
        {"elevated: not through the shell", "C:\\pct\\%USERNAME%\\", true, kWsfVisible, true,
         "Tilo started directly: C:\\pct\\%USERNAME%\\Tilo.exe"},
        {"a lone percent sign", "D:\\100% Tilo\\", true, kWsfVisible, true, "Tilo started directly: D:\\100% Tilo\\Tilo.exe"},
        {"CreateProcess fails", "C:\\pct\\%USERNAME%\\", false, kWsfVisible, false,
         "Tilo not started: CreateProcess failed for C:\\pct\\%USERNAME%\\Tilo.exe"},
        {"invisible: the console user, as always", "C:\\pct\\%USERNAME%\\", true, 0u, true,
         "Tilo started in console session 1 as the user logged on there"},
        {"as SYSTEM: the user of its session, never its own token", "C:\\pct\\%USERNAME%\\", true, kWsfVisible, true,
         "Tilo started in session 1 as the user logged on there", true},
    };
    for (const auto& row : cases) {
        Update update;
        update.windows.files.AddDirectory("C:\\Logs");
        update.windows.files.AddFile(row.folder + "tilo.exe", "host");
        update.windows.files.AddFile(row.folder + "language\\english.lng", kEnglish);
        update.windows.registry.SetString(kHkeyCurrentUser, kSettings, "TheLastRunFolder", row.folder);
        update.windows.processes.environment["USERNAME"] = "root";
        update.windows.system.arguments = {"modest", "runapp", "/log=C:\\Logs\\run.log"};
        update.windows.session.elevated = row.elevated;
        update.windows.session.stationFlags = row.stationFlags;
        update.windows.processes.processesStart = row.starts;
        if (row.system) update.windows.session.userSid = "S-1-5-18";
        EXPECT_EQ(update.Run(), 0) << row.name;
        const std::string host = row.folder + "Tilo.exe";
        EXPECT_TRUE(update.windows.processes.shellCalls.empty()) << row.name << ": no ShellExecuteA";
        EXPECT_TRUE(update.windows.processes.desktopShellCalls.empty()) << row.name << ": not the desktop shell";
        const auto& runs = update.windows.processes.runs;
        const auto& sessionStarts = update.windows.session.starts;
        if (row.stationFlags == 0u || row.system) {
            ASSERT_EQ(sessionStarts.size(), 1u) << row.name;
            EXPECT_EQ(sessionStarts[0].application, host) << row.name;
            EXPECT_TRUE(runs.empty()) << row.name;
        } else {
            ASSERT_EQ(runs.size(), 1u) << row.name;
            EXPECT_EQ(runs[0].application, host) << row.name;
            EXPECT_EQ(runs[0].commandLine, "\"" + host + "\"") << row.name;
            EXPECT_EQ(runs[0].creationFlags, 0u) << row.name;
            EXPECT_EQ(runs[0].showWindow, kSwShowNormal) << row.name;
            EXPECT_EQ(runs[0].currentDirectory, row.folder) << row.name << ": the host folder is its working folder";
        }
        EXPECT_EQ(update.windows.processes.OpenProcessCount(), 0) << row.name;
        const std::string log = update.windows.files.Contents("C:\\Logs\\run.log").value_or("");
        EXPECT_NE(log.find("] " + row.logged + "\r\n"), std::string::npos) << row.name << "\n" << log;
    }
}

TEST(StartHostAsUser, AFailedShellExecuteIsLoggedWithItsMeaning) {
    Update update;
    update.windows.files.AddDirectory("C:\\Logs");
    update.windows.system.arguments = {"/log=C:\\Logs\\run.log"};
    update.windows.dialogs.answers = {kIdYes, kIdYes};
    // Tilo goes while the last question is up: ShellExecuteA then finds no file.
    update.windows.dialogs.whileShown = [&](const fake::FakeDialogs::Box& box) {
        if (box.text.find("Start Tilo now?") != std::string::npos) update.windows.files.Remove(kHost + "tilo.exe");
    };
    EXPECT_EQ(update.Run(), 0);
    const std::string log = update.windows.files.Contents("C:\\Logs\\run.log").value_or("");
    EXPECT_NE(log.find("] Tilo not started: ShellExecuteA failed with Windows error 2 (The system cannot find the file "
                       "specified)\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace tilo
