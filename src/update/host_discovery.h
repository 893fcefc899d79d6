#pragma once
// Finding where the host is installed, whether the user is an administrator, and the uninstall entries' path.
#include <optional>
#include <string>

#include "core/shared_state.h"

namespace tilo {

// The folder of an UninstallString, cut at the last backslash before its last character (quotes and arguments
// kept); nothing when there is no such backslash.
std::optional<std::string> FolderFromUninstallString(const std::string& uninstallString);

// Sets HostFolder, UninstallKeyPath and UserIsAdmin. False when the user's registry cannot be read; the error box
// has then been shown.
bool DiscoverHost(Platform& platform, SharedState& state);

}  // namespace tilo
