#include "update/package_holders.h"

#include <vector>

#include "core/text.h"
#include "core/windows_error.h"

namespace tilo {

void LogPackageHolders(Platform& platform, const std::string& packagePath, const std::string& hostExe, RunLog& log) {
    std::vector<FileHolder> holders;
    const std::uint32_t error = platform.processes.ListFileHolders(packagePath, holders);
    const std::string subject = "Holders of " + packagePath + ": ";
    if (error == kErrorProcNotFound) return log.Add(subject + "no Restart Manager on this Windows");
    if (error != 0) return log.Add(subject + "the Restart Manager failed, " + WindowsError(platform.system, error));
    if (holders.empty()) return log.Add(subject + "the Restart Manager names none");
    for (const FileHolder& holder : holders) {
        const std::string what = holder.imagePath.empty() ? "its image file cannot be read"
                                 : LowerAscii(holder.imagePath) == LowerAscii(hostExe)
                                     ? "Tilo of the host folder"
                                     : "not Tilo of the host folder: " + holder.imagePath;
        log.Add(subject + "process " + std::to_string(holder.processId) + " \"" + holder.applicationName +
                "\" in session " + std::to_string(holder.sessionId) + ", " + what);
    }
}

}  // namespace tilo
