#pragma once
// The update itself: one straight sequence of checks, questions and actions, run once per process.
#include "core/shared_state.h"
#include "lang/lang_unit.h"
#include "platform/owned.h"

namespace tilo {

// How a run ended; each has its own exit code (see the README).
enum class UpdateOutcome {
    Installed,        // the package was written
    Declined,         // the user answered No
    Refused,          // registry, host, language files or rights: nothing was touched
    SelfCheckFailed,  // the updater's own file is unreadable or changed
    PackageLocked,    // the installed package stayed in use
    WriteFailed,      // the package could not be written
};

int ExitCodeOf(UpdateOutcome outcome);
inline constexpr int kExitUnexpectedError = 6;

// `hostMapping` keeps a running host's mapping open until the host is started again (or the process ends).
UpdateOutcome RunUpdate(Platform& platform, SharedState& state, LangUnit& lang, OwnedKernelHandle& hostMapping);

}  // namespace tilo
