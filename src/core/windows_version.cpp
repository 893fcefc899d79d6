#include "core/windows_version.h"

namespace tilo {

bool QueryWindowsVersion(SystemQueries& system, OsVersionInfo& version, bool& extended) {
    version = OsVersionInfo{};
    extended = system.GetVersionEx(kOsVersionInfoExSize, version);
    if (extended) return true;
    version = OsVersionInfo{};
    if (!system.GetVersionEx(kOsVersionInfoSize, version)) return false;
    // Not in the plain structure: they stay as zero-filled.
    version.suiteMask = 0;
    version.productType = 0;
    return true;
}

}  // namespace tilo
