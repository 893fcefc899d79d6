#pragma once
// Where the run log goes: "/log" names the file, "/quiet" without it means the default one. A file that cannot
// take the log, and any file of the kinds the update reads or writes, gives way to the default file, which then
// says why; the update itself never depends on the log.
#include <string>

#include "core/run_log.h"
#include "update/command_line.h"

namespace tilo {

// Why `path` may not be a log file, empty when it may: a name of the kinds that the update reads or writes or
// runs (the package "*.3bs", its temporary and pending files "~*.tmp", language files "*.lng", programs "*.exe",
// among them tilo.exe and the updater itself). Kinds, not names, so that a short 8.3 name or a trailing dot
// reaches the same answer.
std::string WhyNotALogFile(const std::string& path);

void ChooseLogFile(Platform& platform, RunLog& log, const CommandLine& commandLine);

}  // namespace tilo
