#pragma once
// The ties to the host application as a process: is it running, and starting it.
#include "core/shared_state.h"
#include "platform/owned.h"

namespace tilo {

// The host holds the mapping "tilo_memfile" while it runs. When it exists, `keep` owns the handle until it is
// released at the end of the process.
bool HostIsRunning(Platform& platform, OwnedKernelHandle& keep);

// Starts HostFolder + HostName + ".exe" from the host folder; failures are ignored.
void StartHost(Platform& platform, const SharedState& state);

// The size of everything below the folder in KiB (each file's size taken modulo 2^32, the sum wrapping); -1 when
// the folder does not exist.
std::int32_t FolderSizeKb(Platform& platform, const std::string& folder);

}  // namespace tilo
