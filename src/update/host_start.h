#pragma once
// Starting the host at the end as the user would have started it: from an elevated updater through the desktop
// shell, so that Tilo gets the shell's token and not the administrator's; where nobody sees the window station,
// in the console session as the user logged on there, or not at all. Never with a service account's token: an
// updater running as SYSTEM on a visible desktop starts Tilo as the user of its own session, or not at all.
#include "core/run_log.h"
#include "core/shared_state.h"
#include "core/window_station.h"

namespace tilo {

enum class HostStartWay { ThroughShell, Directly, InConsoleSession, InOwnSession, NotStarted };

// Logs the way taken and, where a way failed, its error.
HostStartWay StartHostAsUser(Platform& platform, const SharedState& state, WindowStation& station, RunLog& log);

}  // namespace tilo
