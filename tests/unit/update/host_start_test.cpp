// How Tilo is started at the end of an update: as the user would have started it.
#include "update/host_start.h"

#include <gtest/gtest.h>

#include "unit/update/update_fixture.h"

namespace tilo {
namespace {

const std::string kHostExe = kHost + "Tilo.exe";

TEST(StartHostAsUser, TakesTheWayTheStationAndTheTokenAllow) {
    static const struct {
        const char* name;
        bool elevated;
        std::int32_t shellResult;
        std::optional<std::uint32_t> stationFlags;
        std::uint32_t consoleSession;
        std::uint32_t startError;
        int throughShell, directly, inConsoleSession;  // calls of each way
        std::string logged;
    } cases[] = {
        {"not elevated: directly", false, 0, kWsfVisible, 1, 0, 0, 1, 0, "Tilo started directly: " + kHostExe},
        {"elevated: through the shell", true, 0, kWsfVisible, 1, 0, 1, 0, 0,
         "Tilo started through the desktop shell, as the desktop user: " + kHostExe},
        {"elevated, no shell: directly", true, static_cast<std::int32_t>(0x80040152u), kWsfVisible, 1, 0, 1, 1, 0,
         "Tilo started directly: " + kHostExe},
        {"elevated, station unknown: as a visible one", true, 0, std::nullopt, 1, 0, 1, 0, 0,
         "Tilo started through the desktop shell, as the desktop user: " + kHostExe},
        {"invisible: the console user", true, 0, 0u, 3, 0, 0, 0, 1,
         "Tilo started in console session 3 as the user logged on there"},
        {"invisible, nobody logged on", false, 0, 0u, 1, 1008, 0, 0, 1,
         "Tilo not started: no user of console session 1 could start it (Windows error 1008 (An attempt was made to "
         "reference a token that does not exist))"},
        {"invisible, no console session", false, 0, 0u, kNoSession, 0, 0, 0, 0,
         "Tilo not started: no session is attached to the console"},
    };
    for (const auto& row : cases) {
        Update update;
        update.windows.files.AddDirectory("C:\\Logs");
        update.windows.system.arguments = {"modest", "runapp", "/log=C:\\Logs\\run.log"};
        update.windows.session.elevated = row.elevated;
        update.windows.session.stationFlags = row.stationFlags;
        update.windows.session.consoleSession = row.consoleSession;
        update.windows.session.startError = row.startError;
        update.windows.processes.desktopShellResult = row.shellResult;
        EXPECT_EQ(update.Run(), 0) << row.name;
        const auto& shell = update.windows.processes.desktopShellCalls;
        const auto& direct = update.windows.processes.shellCalls;
        const auto& session = update.windows.session.starts;
        ASSERT_EQ(static_cast<int>(shell.size()), row.throughShell) << row.name;
        ASSERT_EQ(static_cast<int>(direct.size()), row.directly) << row.name;
        ASSERT_EQ(static_cast<int>(session.size()), row.inConsoleSession) << row.name;
        if (!shell.empty()) {
            EXPECT_EQ(shell[0].file, kHostExe) << row.name;
            EXPECT_EQ(shell[0].parameters, "") << row.name;
            EXPECT_EQ(shell[0].directory, kHost) << row.name << ": the host folder is its working folder";
            EXPECT_EQ(shell[0].show, kSwShowNormal) << row.name;
        }
        if (!direct.empty()) {
            EXPECT_EQ(direct[0].file, kHostExe) << row.name;
            EXPECT_EQ(direct[0].currentDirectory, kHost) << row.name;
        }
        if (!session.empty()) {
            EXPECT_EQ(session[0].session, row.consoleSession) << row.name;
            EXPECT_EQ(session[0].application, kHostExe) << row.name;
            EXPECT_EQ(session[0].commandLine, "\"" + kHostExe + "\"") << row.name;
            EXPECT_EQ(session[0].directory, kHost) << row.name;
            EXPECT_EQ(session[0].desktop, "winsta0\\default") << row.name;
            EXPECT_EQ(session[0].show, kSwShowNormal) << row.name;
        }
        const std::string log = update.windows.files.Contents("C:\\Logs\\run.log").value_or("");
        EXPECT_NE(log.find("] " + row.logged + "\r\n"), std::string::npos) << row.name << "\n" << log;
        if (row.throughShell && row.directly)
            EXPECT_NE(log.find("] The desktop shell cannot start Tilo (0x80040152); starting it directly\r\n"),
                      std::string::npos) << log;
    }
}

}  // namespace
}  // namespace tilo
