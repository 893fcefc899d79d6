#include "core/run_log.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

const std::string kStamp = "2026-12-12 09:05:07.042 [4711] ";
const std::string kMark = "\xEF\xBB\xBF";

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct LogFolder {
    FakeWindows windows;
    RunLog log{windows.platform};
    LogFolder() { windows.files.AddDirectory("C:\\Logs"); }
};

TEST(RunLog, KeepsLinesUntilAFileIsChosenThenAppendsEachAsItComes) {
    LogFolder folder;
    folder.log.Add("first");
    folder.windows.system.now = {2027, 1, 2, 23, 59, 58, 7};
    folder.log.Add("second");
    EXPECT_FALSE(folder.windows.files.Exists("C:\\Logs\\run.log"));
    ASSERT_TRUE(folder.log.WriteTo("C:\\Logs\\run.log"));
    const std::string written = kMark + kStamp + "first\r\n2027-01-02 23:59:58.007 [4711] second\r\n";
    EXPECT_EQ(folder.windows.files.Contents("C:\\Logs\\run.log"), written);
    folder.log.Add("third");
    EXPECT_EQ(folder.windows.files.Contents("C:\\Logs\\run.log"),
              written + "2027-01-02 23:59:58.007 [4711] third\r\n");
    EXPECT_EQ(folder.log.Lines().size(), 3u);
}

TEST(RunLog, AppendsToAnEarlierRunsFileWithoutASecondMark) {
    LogFolder folder;
    folder.windows.files.AddFile("C:\\Logs\\run.log", kMark + "earlier run\r\n");
    folder.log.Add("this run");
    ASSERT_TRUE(folder.log.WriteTo("C:\\Logs\\run.log"));
    EXPECT_EQ(folder.windows.files.Contents("C:\\Logs\\run.log"), kMark + "earlier run\r\n" + kStamp + "this run\r\n");
    EXPECT_EQ(folder.windows.files.ShareModesOfOpenHandles("C:\\Logs\\run.log"),
              (std::vector<std::uint32_t>{kFileShareRead | kFileShareWrite}))
        << "others may read the log and append to it meanwhile";
}

TEST(RunLog, MakesOneUtf8LinePerEvent) {
    static const struct {
        const char* name;
        std::string text;
        std::uint32_t codePage;
        std::string line;
    } cases[] = {
        {"lines of a box", "one\r\ntwo\r\n\r\nfour\nfive", kCpAcp, "one | two |  | four | five"},
        {"Russian text", "Нет доступа", 1251, Utf8(u8"Нет доступа")},
        {"Western text", "caf\xE9", 1252, Utf8(u8"café")},
        {"ANSI code page", "caf\xE9", kCpAcp, Utf8(u8"café")},
        {"Japanese text", "\x82\xA0", 932, "\xE3\x81\x82"},
        {"a code page Windows does not have", "\x82\xA0", 42, "(text in code page 42 that does not convert)"},
    };
    for (const auto& row : cases) {
        LogFolder folder;
        folder.log.Add(row.text, row.codePage);
        ASSERT_EQ(folder.log.Lines().size(), 1u) << row.name;
        EXPECT_EQ(folder.log.Lines()[0], kStamp + row.line) << row.name;
    }
}

TEST(RunLog, AFileThatCannotBeWrittenStopsNothing) {
    static const struct {
        const char* name;
        std::function<void(FakeWindows&)> arrange;
        std::string path;
        bool opens;
    } cases[] = {
        {"no such folder", [](FakeWindows&) {}, "C:\\Missing\\run.log", false},
        {"no rights", [](FakeWindows& w) { w.files.FailOpen("C:\\Logs\\run.log"); }, "C:\\Logs\\run.log", false},
        {"held by another program", [](FakeWindows& w) {
             w.files.AddFile("C:\\Logs\\run.log", "");
             w.files.HoldOpen("C:\\Logs\\run.log", {kGenericRead, 0, -1});
         }, "C:\\Logs\\run.log", false},
        {"no path", [](FakeWindows&) {}, "", false},
        {"disk full after the mark", [](FakeWindows& w) { w.files.spaceLeft = 3; }, "C:\\Logs\\run.log", true},
    };
    for (const auto& row : cases) {
        LogFolder folder;
        row.arrange(folder.windows);
        folder.log.Add("before");
        EXPECT_EQ(folder.log.WriteTo(row.path), false) << row.name;
        folder.log.Add("after");
        EXPECT_EQ(folder.log.Lines().size(), 2u) << row.name << ": the lines stay in memory";
        EXPECT_TRUE(folder.log.FileChosen()) << row.name;
        EXPECT_EQ(folder.windows.files.OpenHandleCount(), 0) << row.name << ": a file that failed is let go";
        if (row.opens) EXPECT_EQ(folder.windows.files.Contents(row.path), kMark) << row.name;
    }
}

TEST(RunLog, OnlyTheFirstChoiceCounts) {
    LogFolder folder;
    folder.windows.processes.environment["TEMP"] = "C:\\Temp";
    folder.windows.files.AddDirectory("C:\\Temp");
    ASSERT_TRUE(folder.log.WriteTo("C:\\Logs\\a.log"));
    EXPECT_TRUE(folder.log.WriteTo("C:\\Logs\\b.log"));
    folder.log.WriteToDefaultFile();
    folder.log.Add("line");
    EXPECT_EQ(folder.log.Path(), "C:\\Logs\\a.log");
    EXPECT_FALSE(folder.windows.files.Exists("C:\\Logs\\b.log"));
    EXPECT_FALSE(folder.windows.files.Exists("C:\\Temp\\tilo-update.log"));
}

TEST(DefaultLogPath, IsTheTemporaryFolder) {
    static const struct {
        std::map<std::string, std::string> environment;
        const char* path;
    } cases[] = {
        {{{"TEMP", "C:\\Windows\\Temp"}, {"TMP", "D:\\Other"}}, "C:\\Windows\\Temp\\tilo-update.log"},
        {{{"temp", "C:\\Users\\Ann\\AppData\\Local\\Temp\\"}}, "C:\\Users\\Ann\\AppData\\Local\\Temp\\tilo-update.log"},
        {{{"TMP", "D:\\Other"}}, "D:\\Other\\tilo-update.log"},
        {{}, ""},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.processes.environment = row.environment;
        EXPECT_EQ(DefaultLogPath(windows.processes), row.path);
    }
}

}  // namespace
}  // namespace tilo
