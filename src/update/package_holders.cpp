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
    // A line that names nobody ends the subject itself.
    if (error != 0 || holders.empty()) {
        if (error == kErrorProcNotFound) {
            subject += "no Restart Manager on this Windows";
        } else if (error != 0) {
            subject += "the Restart Manager failed, ";
            AppendWindowsError(subject, platform.system, error);
        } else {
            subject += "the Restart Manager names none";
        }
        return log.Add(subject);
    }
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
