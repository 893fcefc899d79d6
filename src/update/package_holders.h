#pragma once
// Who still holds the package after the bounded wait, as the Restart Manager names them, for the run log.
#include <string>

#include "core/run_log.h"
#include "platform/platform.h"

namespace tilo {

// One line per holder (process id, application name, session, and whether it is `hostExe`), or one line that
// says why nobody is named. Nothing else depends on it.
void LogPackageHolders(Platform& platform, const std::string& packagePath, const std::string& hostExe, RunLog& log);

}  // namespace tilo
