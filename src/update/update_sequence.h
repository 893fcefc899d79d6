#pragma once
// The update itself: one straight sequence of checks, questions and actions, run once per process.
#include "core/run_log.h"
#include "core/shared_state.h"
#include "core/window_station.h"
#include "lang/lang_unit.h"
#include "platform/owned.h"

namespace tilo {

// How a run ended; each has its own exit code (see the README).
enum class UpdateOutcome {
    Installed,        // the package was written
    InstalledAtRestart,  // the package is written beside the held one and replaces it at the next restart
    Declined,         // the user answered No
    Refused,          // registry, host, language files or rights: nothing was touched
    SelfCheckFailed,  // the updater's own file is unreadable or changed
    PackageLocked,    // the installed package stayed in use
    WriteFailed,      // the package could not be written
};

int ExitCodeOf(UpdateOutcome outcome);
// The log's last line: the exit code and what it tells.
void LogExitCode(RunLog& log, int code);
inline constexpr int kExitUnexpectedError = 6;
// ERROR_SUCCESS_REBOOT_REQUIRED, which distribution tools read as "installed, restart needed".
inline constexpr int kExitRestartCompletes = 3010;
// ERROR_INVALID_COMMAND_LINE: "/?" or an option the updater does not know; nothing was done. A Windows error
// number, as distribution tools read them, and one no stop of the update uses.
inline constexpr int kExitUsage = 1639;

// `hostMapping` keeps a running host's mapping open until the host is started again (or the process ends). Every
// event goes to `log`; the host is started as `station` allows.
UpdateOutcome RunUpdate(Platform& platform, SharedState& state, LangUnit& lang, OwnedKernelHandle& hostMapping,
                        RunLog& log, WindowStation& station);

}  // namespace tilo
