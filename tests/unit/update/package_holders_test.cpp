#include "update/package_holders.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

const std::string kPackage = "C:\\Program Files\\Tilo\\mavu.3bs";
const std::string kHostExe = "C:\\Program Files\\Tilo\\tilo.exe";

TEST(LogPackageHolders, SaysWhatTheRestartManagerAnswered) {
    static const struct {
        const char* name;
        std::uint32_t error;
        std::vector<FileHolder> holders;
        std::vector<std::string> lines;
    } cases[] = {
        {"no Restart Manager (before Vista)", kErrorProcNotFound, {},
         {"Holders of " + kPackage + ": no Restart Manager on this Windows"}},
        {"the Restart Manager fails", 29, {},  // ERROR_WRITE_FAULT, as RmGetList documents it
         {"Holders of " + kPackage + ": the Restart Manager failed, Windows error 29"}},
        {"it names nobody", 0, {}, {"Holders of " + kPackage + ": the Restart Manager names none"}},
        {"Tilo of the host folder in another session, and a backup program", 0,
         {{812, "Tilo", 2, "c:\\program files\\TILO\\Tilo.exe"},
          {1404, "Backup Agent", 0, "C:\\Program Files\\Backup\\agent.exe"}},
         {"Holders of " + kPackage + ": process 812 \"Tilo\" in session 2, Tilo of the host folder",
          "Holders of " + kPackage + ": process 1404 \"Backup Agent\" in session 0, not Tilo of the host folder: "
          "C:\\Program Files\\Backup\\agent.exe"}},
        {"a Tilo elsewhere, and a process whose image cannot be asked", 0,
         {{77, "Tilo", 1, "D:\\Old Tilo\\tilo.exe"}, {4, "System", 0, ""}},
         {"Holders of " + kPackage + ": process 77 \"Tilo\" in session 1, not Tilo of the host folder: "
          "D:\\Old Tilo\\tilo.exe",
          "Holders of " + kPackage + ": process 4 \"System\" in session 0, its image file cannot be read"}},
    };
    for (const auto& row : cases) {
        fake::FakeWindows windows;
        windows.processes.holdersError = row.error;
        windows.processes.holders = row.holders;
        RunLog log(windows.platform);
        LogPackageHolders(windows.platform, kPackage, kHostExe, log);
        EXPECT_EQ(windows.processes.holderQueries, std::vector<std::string>{kPackage}) << row.name;
        ASSERT_EQ(log.Lines().size(), row.lines.size()) << row.name;
        for (std::size_t i = 0; i < row.lines.size(); ++i)
            EXPECT_EQ(log.Lines()[i].substr(31), row.lines[i]) << row.name;  // after "2026-12-12 09:05:07.042 [4711] "
    }
}

}  // namespace
}  // namespace tilo
