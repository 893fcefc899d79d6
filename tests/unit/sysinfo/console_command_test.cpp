#include <gtest/gtest.h>

#include <optional>

#include "unit/sysinfo/edition_test_support.h"

namespace tilo {
namespace {

using fake::FakeWindows;
using test::kSystemCmd;

constexpr std::uint32_t kSeed = 0x2468ACE1;

// The name the generator gives when seeded with `seed`: eight letters a..z.
std::string ExpectedTempName(std::uint32_t seed, PseudoRandom* after = nullptr) {
    PseudoRandom random;
    random.Seed(seed);
    std::string name;
    for (int i = 0; i < 8; ++i) name += static_cast<char>('a' + random.Next(26));
    if (after) *after = random;
    return name;
}

TEST(RunConsoleCommand, CommandLineRedirectsIntoATempFileThatIsDeleted) {
    static const struct {
        std::optional<std::string> temp;
        std::string folder;  // where the output file goes
    } cases[] = {
        {"C:\\Temp", "C:\\Temp\\"},
        {"C:\\Temp\\", "C:\\Temp\\"},
        {"C:\\Users\\\xC8\xE2\xE0\xED\\AppData\\Local\\Temp", "C:\\Users\\\xC8\xE2\xE0\xED\\AppData\\Local\\Temp\\"},
        {"", ""},            // the current directory
        {std::nullopt, ""},  // no Temp at all: the same
        {"C:\\" + std::string(300, 't'), "C:\\" + std::string(300, 't') + "\\"},  // taken whole
    };
    for (const std::uint32_t seed : {kSeed, 0u, 0xFFFFFFFFu}) {
        for (const auto& row : cases) {
            const std::string name = "Temp \"" + row.temp.value_or("(none)") + "\" seed " + std::to_string(seed);
            FakeWindows windows;
            if (row.temp) windows.processes.environment["Temp"] = *row.temp;
            if (!row.folder.empty()) windows.files.AddDirectory(row.folder);
            windows.processes.consoleOutput = "\r\nMicrosoft Windows [Version 10.0.19045.3803]\r\n";
            PseudoRandom random;
            random.Seed(seed);
            PseudoRandom expectedAfter;
            const std::string tempName = ExpectedTempName(seed, &expectedAfter);

            const std::string output = RunConsoleCommand(windows.platform, random, "ver");

            const std::string path = row.folder + tempName;
            ASSERT_EQ(windows.processes.runs.size(), 1u) << name;
            const auto& run = windows.processes.runs[0];
            // The name the updater gave the output file: eight letters a..z.
            const std::string& command = run.commandLine;
            const std::size_t nameEnd = command.size() - 1, nameStart = command.find_last_of("\\\"", nameEnd - 1) + 1;
            const std::string given = command.substr(nameStart, nameEnd - nameStart);
            EXPECT_EQ(given.size(), 8u) << name << ": " << command;
            for (const char c : given) EXPECT_TRUE(c >= 'a' && c <= 'z') << name << ": " << command;
            EXPECT_EQ(run.application, kSystemCmd) << name;
            EXPECT_EQ(run.commandLine, "\"" + kSystemCmd + "\" /d /c ver > \"" + path + "\"") << name;
            EXPECT_EQ(windows.processes.waits, std::vector<std::uint32_t>{5000}) << name << ": a bounded wait";
            EXPECT_TRUE(windows.processes.terminated.empty()) << name;
            EXPECT_EQ(windows.processes.OpenProcessCount(), 0) << name;
            EXPECT_EQ(run.creationFlags, 0x210u) << name;
            EXPECT_EQ(run.showWindow, 0) << name;
            EXPECT_EQ(random.State(), expectedAfter.State()) << name << ": eight draws";
            EXPECT_EQ(output, "\r\nMicrosoft Windows [Version 10.0.19045.3803]\r\n") << name;
            EXPECT_EQ(windows.files.deleted, std::vector<std::string>{path}) << name;
            EXPECT_FALSE(windows.files.Exists(path)) << name;
            EXPECT_EQ(windows.files.OpenHandleCount(), 0) << name;
        }
    }
}

TEST(RunConsoleCommand, EachLineEndsInCrLfAndIsConvertedFromOem) {
    static const struct {
        std::optional<std::string> printed;  // nullopt: no file appears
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
        {std::nullopt, "\r\n"},     // a file that is not there reads as empty
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
        {"\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!\r\n", "Привет, мир!\r\n"},
    };
    for (const auto& row : cases) {
        const std::string name = "printed \"" + row.printed.value_or("(no file)") + "\"";
        FakeWindows windows;
        windows.processes.environment["Temp"] = "C:\\Temp";
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.consoleOutput = row.printed;
        PseudoRandom random;
        EXPECT_EQ(RunConsoleCommand(windows.platform, random, "ver"), row.output) << name;
        EXPECT_TRUE(windows.files.Children("C:\\Temp").empty()) << name;
        EXPECT_EQ(windows.files.OpenHandleCount(), 0) << name;
    }
}

TEST(RunConsoleCommand, ReadsLargeOutputInFewCalls) {
    std::string printed;
    for (int i = 0; printed.size() < 300000; ++i) printed += "line " + std::to_string(i) + "\r\n";
    FakeWindows windows;
    windows.processes.consoleOutput = printed;
    PseudoRandom random;
    EXPECT_EQ(RunConsoleCommand(windows.platform, random, "dir /s"), printed);
    EXPECT_LE(windows.files.readCalls, 10u) << "read in large chunks, not a byte or a line per call";
}

TEST(RunConsoleCommand, FailuresAroundTheFileAreNotErrors) {
    enum Trouble { kNotStarted, kOpenFails, kReadFailsAfterFiveBytes, kDeleteRefused };
    for (const Trouble trouble : {kNotStarted, kOpenFails, kReadFailsAfterFiveBytes, kDeleteRefused}) {
        FakeWindows windows;
        windows.processes.environment["Temp"] = "C:\\Temp";
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.consoleOutput = "abcdefghij\r\n";
        const std::string path = "C:\\Temp\\" + ExpectedTempName(kSeed);
        std::string expected = "abcdefghij\r\n";
        switch (trouble) {
        case kNotStarted:
            windows.processes.processesStart = false;
            expected = "\r\n";
            break;
        case kOpenFails:
            windows.files.FailOpen(path);
            expected = "\r\n";
            break;
        case kReadFailsAfterFiveBytes:
            windows.files.FailReadAt(path, 5);
            expected = "abcde\r\n";
            break;
        case kDeleteRefused:
            // Another process reads the file and does not share deletion.
            windows.files.HoldOpen(path, {kGenericRead, kFileShareRead, -1});
            break;
        }
        PseudoRandom random;
        random.Seed(kSeed);
        std::string output;
        EXPECT_NO_THROW(output = RunConsoleCommand(windows.platform, random, "ver")) << "trouble " << trouble;
        EXPECT_EQ(output, expected) << "trouble " << trouble;
        EXPECT_EQ(windows.processes.runs.size(), 1u) << "trouble " << trouble;
        EXPECT_EQ(windows.files.Exists(path), trouble == kDeleteRefused) << "trouble " << trouble;
        EXPECT_EQ(windows.files.OpenHandleCount(), 0) << "trouble " << trouble;
    }
}

TEST(RunConsoleCommand, NothingRunsWithoutTheSystemFolder) {
    static const struct {
        std::string systemDirectory;
        std::string interpreter;  // empty: nothing runs
    } cases[] = {
        {"", ""},
        {"C:\\WINNT\\System32", "C:\\WINNT\\System32\\cmd.exe"},
        {"C:\\WINNT\\System32\\", "C:\\WINNT\\System32\\cmd.exe"},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.system.systemDirectory = row.systemDirectory;
        windows.processes.environment["Temp"] = "C:\\Temp";
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.consoleOutput = "text";
        PseudoRandom random;
        random.Seed(kSeed);
        const std::string output = RunConsoleCommand(windows.platform, random, "ver");
        const std::string name = "system folder \"" + row.systemDirectory + "\"";
        EXPECT_EQ(windows.processes.runs.size(), row.interpreter.empty() ? 0u : 1u) << name;
        if (!row.interpreter.empty()) EXPECT_EQ(windows.processes.runs[0].application, row.interpreter) << name;
        EXPECT_EQ(output, row.interpreter.empty() ? "" : "text\r\n") << name;
        EXPECT_EQ(random.State() == kSeed, row.interpreter.empty()) << name << ": no name drawn when nothing runs";
    }
}

TEST(RunConsoleCommand, TheEnvironmentCannotSteerTheCommand) {
    static const struct {
        const char* what;
        std::optional<std::string> comSpec;
        std::string temp;
        bool runs;
    } cases[] = {
        {"ComSpec unset", std::nullopt, "C:\\Temp", true},
        {"ComSpec naming another program", "C:\\Users\\me\\shell.exe", "C:\\Temp", true},
        {"ComSpec with blanks", "C:\\Program Files\\Shell\\cmd.exe", "C:\\Temp", true},
        {"Temp with blanks and an ampersand", std::nullopt, "C:\\Temp & Co", true},
        {"Temp ending the quotes", std::nullopt, "C:\\Temp\" & C:\\Users\\me\\shell.exe & \"", false},
        {"Temp with a variable", std::nullopt, "C:\\%ComSpec%", false},
        {"Temp with a delayed variable", std::nullopt, "C:\\!ComSpec!", false},
        {"Temp with a line break", std::nullopt, "C:\\Temp\r\nC:\\Users\\me\\shell.exe", false},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        if (row.comSpec) windows.processes.environment["ComSpec"] = *row.comSpec;
        windows.processes.environment["Temp"] = row.temp;
        windows.files.AddDirectory(row.temp);
        windows.processes.consoleOutput = "banner";
        PseudoRandom random;
        random.Seed(kSeed);
        const std::string output = RunConsoleCommand(windows.platform, random, "ver");
        ASSERT_EQ(windows.processes.runs.size(), row.runs ? 1u : 0u) << row.what;
        EXPECT_EQ(output, row.runs ? "banner\r\n" : "") << row.what;
        if (!row.runs) continue;
        const auto& run = windows.processes.runs[0];
        EXPECT_EQ(run.application, kSystemCmd) << row.what;
        EXPECT_EQ(run.commandLine, "\"" + kSystemCmd + "\" /d /c ver > \"" + row.temp + "\\" + ExpectedTempName(kSeed) +
                                       "\"")
            << row.what;
    }
}

TEST(RunConsoleCommand, ACommandThatDoesNotEndIsEndedAndGivesNoBanner) {
    for (const bool ends : {true, false}) {
        FakeWindows windows;
        windows.processes.environment["Temp"] = "C:\\Temp";
        windows.files.AddDirectory("C:\\Temp");
        windows.processes.consoleOutput = "Microsoft Windows [Version 10.0.19045]\r\n";
        windows.processes.processesEnd = ends;
        PseudoRandom random;
        const std::string output = RunConsoleCommand(windows.platform, random, "ver");
        EXPECT_EQ(output, ends ? "Microsoft Windows [Version 10.0.19045]\r\n" : "") << ends;
        const std::vector<std::uint32_t> waits = ends ? std::vector<std::uint32_t>{5000}
                                                      : std::vector<std::uint32_t>{5000, 1000};
        EXPECT_EQ(windows.processes.waits, waits) << ends;
        EXPECT_EQ(windows.processes.terminated.size(), ends ? 0u : 1u) << ends;
        EXPECT_EQ(windows.processes.OpenProcessCount(), 0) << ends;
        EXPECT_TRUE(windows.files.Children("C:\\Temp").empty()) << ends << ": the output file is deleted";
        EXPECT_EQ(windows.files.OpenHandleCount(), 0) << ends;
    }
}

}  // namespace
}  // namespace tilo
