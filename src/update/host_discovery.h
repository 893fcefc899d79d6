#pragma once
// Finding where the host is installed, whether the user is an administrator, and the uninstall entries' path.
#include <optional>
#include <string>

#include "core/shared_state.h"

namespace tilo {

// The folder of an UninstallString. A value that begins with a double quote gives the folder of the quoted path
// (what follows the closing quote is ignored); any other is cut at the last backslash before its last character.
// Nothing when there is no backslash to cut at.
std::optional<std::string> FolderFromUninstallString(const std::string& uninstallString);

// Sets HostFolder (and where it came from), UninstallKeyPath, the uninstall entry found and UserIsAdmin. False
// when the user's registry cannot be read; the error box has then been shown.
bool DiscoverHost(Platform& platform, SharedState& state);

}  // namespace tilo
