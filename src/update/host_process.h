#pragma once
// The tie to the host application as a process: is it running.
#include "core/shared_state.h"
#include "platform/owned.h"

namespace tilo {

// The host holds the mapping "tilo_memfile" while it runs. When it exists, `keep` owns the handle; the caller
// closes it before starting the host again, which would otherwise take itself for a second copy.
bool HostIsRunning(Platform& platform, OwnedKernelHandle& keep);

}  // namespace tilo
