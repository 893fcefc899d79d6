#pragma once
// Whether anybody can see the process's window station, and so answer a box. Where the kernel alone can tell
// (session 0 from Windows Vista on, which is never interactive, or a window station other than WinSta0 named at
// start), that is settled at once; otherwise user32 is asked only when a box or the start of the host is due,
// so that a silent run that needs neither never loads it.
#include <optional>
#include <string_view>

#include "core/run_log.h"
#include "platform/platform.h"

namespace tilo {

class WindowStation {
public:
    WindowStation(Platform& platform, RunLog& log) : platform_(platform), log_(log) {}

    // The kernel's signals; false when they settle that nobody sees the station. Nobody then reads the run
    // as it goes: the caller sends the log to its file at once.
    bool CheckAtStart();
    // Asks user32 the first time it is still open, and logs the answer once.
    bool IsVisible();

private:
    void Settle(bool visible, std::string_view why);

    Platform& platform_;
    RunLog& log_;
    std::optional<bool> visible_;
};

}  // namespace tilo
