#pragma once
// The usage box of "/?" and of an option the updater does not know. Nothing else is done: no registry, no
// language file, no update, so that a mistyped option never starts an update under a distribution agent.
#include "core/run_log.h"
#include "update/command_line.h"

namespace tilo {

// Shows (or, where no box may be shown, logs) the usage; returns the exit code kExitUsage.
int ShowUsage(Platform& platform, const CommandLine& line, RunLog& log);

}  // namespace tilo
