#pragma once
// The program entry after the Windows start-up: runs the update and returns the process's exit code.
#include "platform/platform.h"

namespace tilo {

int RunProgramEntry(Platform& platform);

}  // namespace tilo
