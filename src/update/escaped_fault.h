#pragma once
// The last resort for a fault that escapes every handler: an exception that leaves the program entry, or one
// that leaves a noexcept function or a destructor during unwinding, reaches std::terminate. While an
// EscapedFaultEnd lives, that ends the run as every other fault does: a line in the log, the one bilingual
// error box where boxes may be shown, exit code 6. Without it the C++ runtime would end the process with its
// own code and, in some runtimes, its own box, even on a window station where nobody can answer one.
#include <exception>

#include "core/run_log.h"
#include "platform/platform.h"

namespace tilo {

class EscapedFaultEnd {
public:
    // `platform` shows its boxes through the run's log and window station (LoggedDialogs).
    EscapedFaultEnd(Platform& platform, RunLog& log);
    ~EscapedFaultEnd();
    EscapedFaultEnd(const EscapedFaultEnd&) = delete;
    EscapedFaultEnd& operator=(const EscapedFaultEnd&) = delete;

    // The line, the box and the end of the process; what std::terminate calls while this object lives.
    [[noreturn]] void End() noexcept;

private:
    [[noreturn]] static void OnTerminate();

    Platform& platform_;
    RunLog& log_;
    std::terminate_handler previous_;
};

}  // namespace tilo
