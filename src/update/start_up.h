#pragma once
// The start of the process, before the update: the record filled from the system and the command line.
#include <string>
#include <vector>

#include "core/shared_state.h"

namespace tilo {

// Fills a new record: seed, locale, Windows description, registry view, the first two of `switches` (those given).
// Returns the Windows description.
std::string InitSharedState(Platform& platform, SharedState& state, const std::vector<std::string>& switches);
// The same with the switches of the process's own command line.
std::string InitSharedState(Platform& platform, SharedState& state);

}  // namespace tilo
