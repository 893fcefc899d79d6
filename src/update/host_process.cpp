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

}  // namespace tilo
