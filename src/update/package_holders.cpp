#include "update/package_holders.h"

#include <vector>

#include "core/text.h"
#include "core/windows_error.h"

namespace tilo {

void LogPackageHolders(Platform& platform, const std::string& packagePath, const std::string& hostExe, RunLog& log) {
    std::vector<FileHolder> holders;
    const std::uint32_t error = platform.processes.ListFileHolders(packagePath, holders);
    std::string subject = "Holders of " + packagePath;
    subject += ": ";
    if (error == kErrorProcNotFound) return log.Add(subject + "no Restart Manager on this Windows");
    if (error != 0) {
        std::string line = subject + "the Restart Manager failed, ";
        AppendWindowsError(line, platform.system, error);
        return log.Add(line);
    }
    if (holders.empty()) return log.Add(subject + "the Restart Manager names none");
    for (const FileHolder& holder : holders) {
        std::string line = subject + "process ";
        AppendDigits(line, holder.processId, 10);
        line += " \"";
        line += holder.applicationName;
        line += "\" in session ";
        AppendDigits(line, holder.sessionId, 10);
        line += ", ";
        if (holder.imagePath.empty()) {
            line += "its image file cannot be read";
        } else if (EqualLowered(holder.imagePath, hostExe)) {
            line += "Tilo of the host folder";
        } else {
            line += "not Tilo of the host folder: ";
            line += holder.imagePath;
        }
        log.Add(line);
    }
}

}  // namespace tilo
