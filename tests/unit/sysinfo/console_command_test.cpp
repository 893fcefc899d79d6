// The "ver" capture: the system's cmd.exe writes into a pipe whose write end is all it inherits; no file, no
// redirection, a bounded wait.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "unit/sysinfo/edition_test_support.h"

namespace tilo {
namespace {

using fake::FakeWindows;
using test::kSystemCmd;

const std::string kBanner = "\r\nMicrosoft Windows [Version 10.0.19045.3803]\r\n";

// What every run leaves: nothing open, and nothing in the file system touched.
void ExpectNothingLeft(FakeWindows& windows, const std::string& name) {
    EXPECT_EQ(windows.processes.OpenProcessCount(), 0) << name;
    EXPECT_EQ(windows.processes.OpenPipeEndCount(), 0) << name;
    EXPECT_TRUE(windows.files.opens.empty()) << name << ": no file is opened or made";
    EXPECT_TRUE(windows.files.deleted.empty()) << name;
}

TEST(RunConsoleCommand, ReadsThroughAPipeWhateverTheEnvironmentSays) {
    static const struct {
        const char* what;
        std::map<std::string, std::string> environment;
    } cases[] = {
        {"an ordinary Temp", {{"TEMP", "C:\\Temp"}}},
        {"no Temp at all", {}},
        {"ComSpec naming another program", {{"ComSpec", "C:\\Users\\me\\shell.exe"}}},
        {"Temp ending the quotes", {{"TEMP", "C:\\Temp\" & C:\\Users\\me\\shell.exe & \""}}},
        {"Temp with a variable and a line break", {{"TEMP", "C:\\%ComSpec%\r\nC:\\Users\\me\\shell.exe"}}},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.processes.environment = row.environment;
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.consoleOutput = kBanner;

        EXPECT_EQ(RunConsoleCommand(windows.platform, "ver"), kBanner) << row.what;

        ASSERT_EQ(windows.processes.runs.size(), 1u) << row.what;
        const auto& run = windows.processes.runs[0];
        EXPECT_EQ(run.application, kSystemCmd) << row.what;
        EXPECT_EQ(run.commandLine, "\"" + kSystemCmd + "\" /d /c ver") << row.what << ": no redirection";
        EXPECT_EQ(run.creationFlags, 0x210u) << row.what << ": a console of its own, hidden";
        EXPECT_EQ(run.showWindow, 0) << row.what;
        ASSERT_EQ(windows.processes.pipes.size(), 1u) << row.what;
        EXPECT_EQ(run.standardOutput, windows.processes.pipes[0].second) << row.what << ": the write end, not the read end";
        EXPECT_TRUE(windows.processes.terminated.empty()) << row.what;
        EXPECT_TRUE(windows.files.Children("C:\\Temp").empty()) << row.what;
        ExpectNothingLeft(windows, row.what);
    }
}

TEST(RunConsoleCommand, EachLineEndsInCrLfAndIsConvertedFromOem) {
    static const struct {
        std::optional<std::string> printed;  // nullopt: the command prints nothing
        std::string output;
    } cases[] = {
        {"\r\nMicrosoft Windows [Version 6.1.7601]\r\n", "\r\nMicrosoft Windows [Version 6.1.7601]\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {"a\n\n\nb\n", "a\r\n\r\n\r\nb\r\n"},
        {"\n", "\r\n"},
        {"x\ry\n", "x\ry\r\n"},     // a CR alone does not end a line
        {"a\r\r\n", "a\r\r\n"},     // only the CR right before LF belongs to the line end
        {"tail\r", "tail\r\r\n"},
        {"", "\r\n"},               // the first line is read before the end is tested
        {std::nullopt, "\r\n"},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
        {"\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!\r\n", "Привет, мир!\r\n"},
    };
    for (const auto& row : cases) {
        const std::string name = "printed \"" + row.printed.value_or("(nothing)") + "\"";
        FakeWindows windows;
        windows.processes.consoleOutput = row.printed;
        EXPECT_EQ(RunConsoleCommand(windows.platform, "ver"), row.output) << name;
        ExpectNothingLeft(windows, name);
    }
}

TEST(RunConsoleCommand, KeepsThePipeDrainedWhileALongOutputIsWritten) {
    // More than the pipe holds: the child waits for room, so the output is read while it runs, not after.
    std::string printed;
    for (int i = 0; printed.size() < 300000; ++i) printed += "line " + std::to_string(i) + "\r\n";
    FakeWindows windows;
    windows.processes.consoleOutput = printed;
    EXPECT_EQ(RunConsoleCommand(windows.platform, "dir /s"), printed);
    EXPECT_TRUE(windows.processes.terminated.empty());
    EXPECT_LE(windows.processes.pipeReads, 10) << "read in large chunks, not a byte or a line per call";
    ExpectNothingLeft(windows, "long output");
}

TEST(RunConsoleCommand, NothingIsReadWhereNothingRuns) {
    static const struct {
        const char* what;
        std::string systemDirectory;
        bool starts;
        std::string interpreter;  // empty: nothing runs
        std::string output;
    } cases[] = {
        {"no system folder", "", true, "", ""},
        {"another system folder", "C:\\WINNT\\System32", true, "C:\\WINNT\\System32\\cmd.exe", "text\r\n"},
        {"one with its backslash", "C:\\WINNT\\System32\\", true, "C:\\WINNT\\System32\\cmd.exe", "text\r\n"},
        {"cmd.exe does not start", "C:\\Windows\\system32", false, kSystemCmd, ""},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.system.systemDirectory = row.systemDirectory;
        windows.processes.processesStart = row.starts;
        windows.processes.consoleOutput = "text";
        EXPECT_EQ(RunConsoleCommand(windows.platform, "ver"), row.output) << row.what;
        ASSERT_EQ(windows.processes.runs.size(), row.interpreter.empty() ? 0u : 1u) << row.what;
        if (!row.interpreter.empty()) EXPECT_EQ(windows.processes.runs[0].application, row.interpreter) << row.what;
        ExpectNothingLeft(windows, row.what);
    }
}

TEST(RunConsoleCommand, ACommandThatDoesNotEndWithinFiveSecondsIsEndedAndGivesNoBanner) {
    for (const bool ends : {true, false}) {
        FakeWindows windows;
        windows.processes.consoleOutput = "Microsoft Windows [Version 10.0.19045]\r\n";
        windows.processes.processesEnd = ends;
        const std::string output = RunConsoleCommand(windows.platform, "ver");
        EXPECT_EQ(output, ends ? "Microsoft Windows [Version 10.0.19045]\r\n" : "") << ends;
        const auto& waits = windows.processes.waits;
        EXPECT_EQ(windows.processes.terminated.size(), ends ? 0u : 1u) << ends;
        if (ends) {
            EXPECT_EQ(waits, std::vector<std::uint32_t>{50}) << "a command that ends is not waited for longer";
        } else {
            // Waits of 50 ms that add up to the bound, then a last one for the ended process.
            ASSERT_EQ(waits.size(), 101u);
            EXPECT_EQ(std::accumulate(waits.begin(), waits.end() - 1, 0u), 5000u);
            EXPECT_EQ(waits.back(), 1000u);
        }
        ExpectNothingLeft(windows, ends ? "ends" : "does not end");
    }
}

}  // namespace
}  // namespace tilo
