// The run log never writes through something another user planted where it goes.
#include "core/log_file.h"

#include <gtest/gtest.h>

#include "core/run_log.h"
#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kLog = "C:\\Logs\\run.log";
const std::string kBeside = "C:\\Logs\\run-20261212-090507-4711.log";  // the fake's clock and process id
const std::string kTarget = "C:\\Users\\Eve\\secret.txt";
const std::string kTargetBytes = "the file a link points at";
const std::string kOtherUser = "S-1-5-21-1004336348-1177238915-682003330-1002";

TEST(RunLog, NeverWritesThroughAPlantedFile) {
    enum Account { User, Elevated, System };
    static const struct {
        const char* name;
        Account account;
        std::function<void(fake::FakeFiles&)> plant;
        LogFileRefusal refusal;
        std::string written;  // the file that holds the log afterwards, empty for none
    } cases[] = {
        // What the checks refuse, for every account: the log goes to a new file beside it, or nowhere.
        {"a symbolic link to another file", User, [](auto& f) { f.AddSymbolicLink(kLog, kTarget); },
         LogFileRefusal::ReparsePoint, kBeside},
        {"a symbolic link to nothing yet", User, [](auto& f) { f.AddSymbolicLink(kLog, "C:\\Users\\Eve\\new.txt"); },
         LogFileRefusal::ReparsePoint, kBeside},
        {"a hard link to another file", User, [](auto& f) { f.AddHardLink(kLog, kTarget); },
         LogFileRefusal::SeveralLinks, kBeside},
        {"a pipe", Elevated, [](auto& f) { f.AddDevice(kLog, kFileTypePipe); }, LogFileRefusal::NotADiskFile, ""},
        {"a device", User, [](auto& f) { f.AddDevice(kLog, kFileTypeChar); }, LogFileRefusal::NotADiskFile, ""},
        {"a link, and the name beside it taken", System,
         [](auto& f) {
             f.AddHardLink(kLog, kTarget);
             f.AddSymbolicLink(kBeside, "C:\\Users\\Eve\\new.txt");
         },
         LogFileRefusal::SeveralLinks, ""},
        // An earlier file's owner counts where the updater is privileged.
        {"another user's file, elevated", Elevated, [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, kOtherUser); },
         LogFileRefusal::ForeignOwner, kBeside},
        {"another user's file, as SYSTEM", System, [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, kOtherUser); },
         LogFileRefusal::ForeignOwner, kBeside},
        {"an owner that cannot be read, elevated", Elevated, [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, ""); },
         LogFileRefusal::Unreadable, kBeside},
        {"another user's file, not elevated", User, [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, kOtherUser); },
         LogFileRefusal::None, kLog},
        {"SYSTEM's file, elevated", Elevated, [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, "S-1-5-18"); },
         LogFileRefusal::None, kLog},
        {"the Administrators' file, as SYSTEM", System,
         [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, "S-1-5-32-544"); }, LogFileRefusal::None, kLog},
        {"the updater's own account's file, elevated", Elevated,
         [](auto& f) { f.AddFile(kLog, "x"), f.SetOwner(kLog, fake::kOwnUserSid); }, LogFileRefusal::None, kLog},
        {"a new file made by another user's token default", Elevated, [](auto& f) { f.newFileOwner = kOtherUser; },
         LogFileRefusal::None, kLog},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.files.AddDirectory("C:\\Logs");
        windows.files.AddFile(kTarget, kTargetBytes);
        windows.session.elevated = row.account == Elevated;
        if (row.account == System) windows.session.userSid = "S-1-5-18";
        row.plant(windows.files);
        const std::string plantedBytes = windows.files.Contents(kLog).value_or("");
        RunLog log(windows.platform);
        log.Add("first line");

        EXPECT_EQ(log.WriteTo(kLog), !row.written.empty()) << row.name;
        log.Add("last line");

        EXPECT_EQ(log.Choice().refusal, row.refusal) << row.name;
        EXPECT_EQ(log.Choice().written, row.written) << row.name;
        EXPECT_EQ(windows.files.Contents(kTarget), kTargetBytes) << row.name << ": the file behind a link is unchanged";
        EXPECT_FALSE(windows.files.Exists("C:\\Users\\Eve\\new.txt")) << row.name << ": a link's target is not made";
        if (row.refusal != LogFileRefusal::None)
            EXPECT_EQ(windows.files.Contents(kLog).value_or(""), plantedBytes) << row.name << ": nothing written to it";
        if (!row.written.empty()) {
            const std::string text = windows.files.Contents(row.written).value_or("");
            EXPECT_NE(text.find("] first line\r\n"), std::string::npos) << row.name << text;
            EXPECT_NE(text.find("] last line\r\n"), std::string::npos) << row.name << text;
            if (row.written == kBeside) EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << row.name << ": a new file";
            if (row.written == kBeside)
                EXPECT_NE(text.find("] The log file \"" + kLog + "\" is not written: "), std::string::npos)
                    << row.name << ": the new file says why it is there\n" << text;
        } else if (row.refusal != LogFileRefusal::None) {
            EXPECT_NE(log.Lines()[1].find("is not written: "), std::string::npos) << row.name;
            EXPECT_EQ(log.Lines()[1].find("; the log goes to"), std::string::npos) << row.name << ": no file beside";
        }
        EXPECT_EQ(windows.files.OpenHandleCount(), row.written.empty() ? 0 : 1) << row.name;
        // Every open of a log names the link itself and keeps a pipe's server from acting as the updater.
        for (const auto& open : windows.files.opens) {
            EXPECT_EQ(open.flags & kFileFlagOpenReparsePoint, kFileFlagOpenReparsePoint) << row.name << open.path;
            EXPECT_EQ(open.flags & (kSecuritySqosPresent | kSecurityIdentification),
                      kSecuritySqosPresent | kSecurityIdentification) << row.name << open.path;
            EXPECT_EQ(open.access & (kGenericWrite | kGenericRead), 0u) << row.name << ": append-only access";
        }
    }
}

TEST(LogPathBeside, PutsTheTimeAndProcessBeforeTheExtension) {
    static const struct {
        const char* path;
        const char* beside;
    } cases[] = {
        {"C:\\Windows\\Temp\\tilo-update.log", "C:\\Windows\\Temp\\tilo-update-20270102-235958-9.log"},
        {"D:\\logs.d\\run", "D:\\logs.d\\run-20270102-235958-9"},
        {"run.txt", "run-20270102-235958-9.txt"},
        {"D:\\a.b\\.log", "D:\\a.b\\-20270102-235958-9.log"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(LogPathBeside(row.path, {2027, 1, 2, 23, 59, 58, 7}, 9), row.beside) << row.path;
}

}  // namespace
}  // namespace tilo
