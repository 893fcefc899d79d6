#pragma once
// The version of Windows, as the updater asks for it everywhere: OSVERSIONINFOEXA first, then the plain
// OSVERSIONINFOA of the systems that lack the larger structure.
#include "platform/system_queries.h"

namespace tilo {

// False when neither query answers. `extended` says whether the larger structure answered; without it the
// suite mask and the product type are 0.
bool QueryWindowsVersion(SystemQueries& system, OsVersionInfo& version, bool& extended);

}  // namespace tilo
