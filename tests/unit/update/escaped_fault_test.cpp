// A fault that escapes every handler ends the run as every other fault: a log line, the one bilingual box where
// boxes may be shown, exit code 6. Each case ends its own process (a death test), which prints what it left.
#include "update/escaped_fault.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "core/logged_dialogs.h"
#include "core/window_station.h"
#include "unit/update/update_fixture.h"

namespace tilo {
namespace {

// What the ending process leaves, on its standard error: its boxes, then its log file.
void PrintAtExit(FakeWindows& windows, const std::string& logPath) {
    windows.processes.beforeExit = [&windows, logPath] {
        for (const auto& box : windows.dialogs.shown)
            std::fprintf(stderr, "box %s %04x [%s] %s\n", box.function.c_str(), box.language, box.caption.c_str(),
                         box.text.c_str());
        std::fprintf(stderr, "boxes: %zu\nlog:\n%s", windows.dialogs.shown.size(),
                     windows.files.Contents(logPath).value_or("(none)").c_str());
    };
}

void Throw() { throw std::runtime_error("a broken promise"); }
// A promise that nothing leaves it, broken by what it calls.
void ThrowsThroughNoexcept() noexcept { Throw(); }

// The run's pieces that boxes go through, and the last resort over them, until the fault.
void FaultWithinTheRun(std::uint32_t lcid, std::optional<std::uint32_t> stationFlags) {
    FakeWindows windows;
    windows.system.lcid = lcid;
    windows.session.stationFlags = stationFlags;
    windows.files.AddDirectory("C:\\Logs");
    RunLog log(windows.platform);
    log.WriteTo("C:\\Logs\\run.log");
    WindowStation station(windows.platform, log);
    LoggedDialogs dialogs(windows.dialogs, windows.system, station, log, false);
    Platform logged{windows.registry, windows.files, dialogs,         windows.processes, windows.hostSignals,
                    windows.system,   windows.image, windows.digests, windows.session};
    PrintAtExit(windows, "C:\\Logs\\run.log");
    const EscapedFaultEnd lastResort(logged, log);
    ThrowsThroughNoexcept();
}

// A whole update in which starting Tilo throws what no handler of the entry takes. On the thread's stack
// nothing above the entry handles it either, as above the process's entry: the runtime calls std::terminate without
// unwinding.
void UpdateWithAnUnhandledException() {
    Update update;
    update.windows.files.AddDirectory("C:\\Logs");
    update.windows.system.arguments = {"modest", "runapp", "/log=" + kLog};
    update.windows.processes.onShellExecute = [](const auto&) { throw 42; };
    PrintAtExit(update.windows, kLog);
    std::thread([&update] { update.Run(); }).join();
}

TEST(EscapedFaultEndDeathTest, AnExceptionLeavingANoexceptFunctionEndsWithTheBoxTheLogAndCode6) {
    static const struct {
        const char* name;
        std::uint32_t lcid;
        std::optional<std::uint32_t> stationFlags;
        const char* expected;  // on the ending process's standard error
    } cases[] = {
        {"visible, English", 0x0409, kWsfVisible,
         "box MessageBoxA 0000 \\[Tilo update\\] An unexpected error occurred.\r\nThe update has stopped.\n"
         "boxes: 1\nlog:\n.*\\] Stopped by an error that escaped every handler: a broken promise\r\n"
         ".*\\] Showing box \\[Tilo update\\] An unexpected error occurred. \\| The update has stopped.\r\n"
         ".*\\] Answered: OK\r\n.*\\] Exit code 6: an unexpected error stopped the run\r\n$"},
        {"visible, Russian", 0x0419, kWsfVisible,
         "box MessageBoxExA 0019 \\[Обновление программы \"Тило\"\\] Произошла непредвиденная ошибка.\r\n"
         "Обновление остановлено.\nboxes: 1\n.*\\] Exit code 6: "},
        {"a station nobody sees", 0x0409, 0u,
         "^boxes: 0\nlog:\n.*\\] Not shown box \\[Tilo update\\] An unexpected error occurred. \\| The update has "
         "stopped.\r\n.*\\] Exit code 6: "},
    };
    for (const auto& row : cases) {
        EXPECT_EXIT(FaultWithinTheRun(row.lcid, row.stationFlags),
            testing::ExitedWithCode(6), row.expected)
            << row.name;
    }
}

TEST(EscapedFaultEndDeathTest, AnExceptionThatTheProgramEntryDoesNotHandleEndsTheSameWay) {
    EXPECT_EXIT(UpdateWithAnUnhandledException(),
        testing::ExitedWithCode(6),
        "box MessageBoxA 0000 \\[Tilo update\\] An unexpected error occurred.\r\nThe update has stopped.\n"
        "boxes: 1\nlog:\n.*\\] Package written: .*"
        "\\] Stopped by an error that escaped every handler: an exception of an unknown type\r\n.*"
        "\\] Answered: OK\r\n.*\\] Exit code 6: an unexpected error stopped the run\r\n$");
}

}  // namespace
}  // namespace tilo
