#pragma once
// A Windows error as an administrator reads it in the log: the number with the system's own text.
#include <cstdint>
#include <string>

#include "platform/system_queries.h"

namespace tilo {

// "Windows error 5 (Access is denied)"; the bare number where Windows has no text for it.
std::string WindowsError(SystemQueries& system, std::uint32_t code);

}  // namespace tilo
