#include "update/host_process.h"

#include <deque>

#include "update/host_discovery.h"

namespace tilo {

bool HostIsRunning(Platform& platform, OwnedKernelHandle& keep) {
    std::uint32_t lastError = 0;
    OwnedKernelHandle mapping(platform.hostSignals,
                              platform.hostSignals.CreatePagingFileMapping("tilo_memfile", 64, lastError));
    if (!mapping || lastError != kErrorAlreadyExists) return false;
    keep = std::move(mapping);
    return true;
}

void StartHost(Platform& platform, const SharedState& state) {
    platform.files.SetCurrentDirectory(state.HostFolder);
    platform.processes.ShellExecute("open", state.HostFolder + state.HostName + ".exe", "", "", kSwShowNormal);
}

std::int32_t FolderSizeKb(Platform& platform, const std::string& folder) {
    if (folder.empty() || !platform.files.DirectoryExists(folder)) return -1;
    std::uint32_t sum = 0;
    std::deque<std::string> pending = {folder};
    while (!pending.empty()) {
        std::string current = std::move(pending.front());
        pending.pop_front();
        AddTrailingBackslash(current);
        for (const DirectoryEntry& entry : platform.files.List(current + "*.*")) {
            if (!(entry.attributes & kFileAttributeDirectory))
                sum += static_cast<std::uint32_t>(entry.size);
            else if (entry.name != "." && entry.name != "..")
                pending.push_back(current + entry.name);
        }
    }
    return static_cast<std::int32_t>(sum >> 10);
}

}  // namespace tilo
