#pragma once
// Where the run log goes: "/log" names the file, "/quiet" without it means the default one. A file that cannot
// take the log, and any file of the kinds the update reads or writes, gives way to the default file, which then
// says why; the update itself never depends on the log.
#include <string>

#include "core/run_log.h"
#include "update/command_line.h"

namespace tilo {

void ChooseLogFile(Platform& platform, RunLog& log, const CommandLine& commandLine);

}  // namespace tilo
