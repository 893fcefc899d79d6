#include "update/host_process.h"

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

std::intptr_t StartHost(Platform& platform, const SharedState& state) {
    platform.files.SetCurrentDirectory(state.HostFolder);
    return platform.processes.ShellExecute("open", state.HostFolder + state.HostName + ".exe", "", "", kSwShowNormal);
}

}  // namespace tilo
