#pragma once
// Finding where the host is installed, whether the user is an administrator, and the uninstall entries' path.
#include <optional>
#include <string>

#include "core/shared_state.h"

namespace tilo {

// Reads a string value of the registry object's open key into `value` when it exists; raises RegistryError for a
// value of another type. False, and `value` unchanged, when there is no such value.
bool ReadIfPresent(RegistryObject& registry, const char* name, std::string& value);

// The folder of an UninstallString. A value that begins with a double quote gives the folder of the quoted path
// (what follows the closing quote is ignored); any other is cut at the last backslash before its last character.
// Nothing when there is no backslash to cut at.
std::optional<std::string> FolderFromUninstallString(const std::string& uninstallString);

// Sets HostFolder (and where it came from), UninstallKeyPath, the uninstall entry found and UserIsAdmin. False
// when the user's registry cannot be read; the error box has then been shown.
bool DiscoverHost(Platform& platform, SharedState& state);

}  // namespace tilo
