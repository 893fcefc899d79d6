#pragma once
// A Windows error as an administrator reads it in the log: the number with the system's own text.
#include <cstdint>
#include <string>

#include "platform/system_queries.h"

namespace tilo {

// Appends "Windows error 5 (Access is denied)" to a log line; the bare number where Windows has no text for it.
void AppendWindowsError(std::string& line, SystemQueries& system, std::uint32_t code);

}  // namespace tilo
