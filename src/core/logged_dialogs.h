#pragma once
// Every box of the run through one door: each is written to the run log before it is shown (a run that waits
// on a box names it) and its answer after it. With "/quiet", or where nobody can see the window station (a
// process there would wait forever on it), none is shown at all; a question then counts as No.
#include "core/function_ref.h"
#include "core/run_log.h"
#include "core/window_station.h"
#include "platform/dialogs.h"

namespace tilo {

class LoggedDialogs final : public Dialogs {
public:
    LoggedDialogs(Dialogs& shown, SystemQueries& system, WindowStation& station, RunLog& log, bool quiet)
        : shown_(shown), system_(system), station_(station), log_(log), quiet_(quiet) {}

    int MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) override;
    int MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                      std::uint16_t language) override;

private:
    int Box(const std::string& text, const std::string& caption, std::uint32_t style, std::uint32_t codePage,
            FunctionRef<int()> show);

    Dialogs& shown_;
    SystemQueries& system_;
    WindowStation& station_;
    RunLog& log_;
    const bool quiet_;
};

}  // namespace tilo
