#pragma once
// The updater's check of its own executable file against the digest stamped into it by the build.
#include "platform/platform.h"

namespace tilo {

enum class SelfCheckResult { Intact, Unreadable, Failed };

SelfCheckResult CheckOwnImage(Platform& platform);

}  // namespace tilo
