#include "update/host_discovery.h"

#include <algorithm>
#include <string_view>

#include "core/errors.h"

namespace tilo {
namespace {

std::string ProgramFilesFolder(RegistryObject& registry) {
    registry.SetRoot(kHkeyLocalMachine);
    KeyCloser closer(registry);
    std::string folder;
    if (registry.OpenKeyToRead(kWindowsCurrentVersionPath)) ReadIfPresent(registry, "ProgramFilesDir", folder);
    AddTrailingBackslash(folder);
    return folder;
}

// The shell-folder values are read and not kept: what matters is that the user's registry can be read.
void ReadUserShellFolders(RegistryObject& registry) {
    registry.SetRoot(kHkeyCurrentUser);
    KeyCloser closer(registry);
    std::string path = kWindowsCurrentVersionPath;
    path += "Explorer\\Shell Folders";
    if (!registry.OpenKey(path, false)) return;
    std::string value;
    for (const char* name : {"Programs", "Desktop", "Startup"}) ReadIfPresent(registry, name, value);
}

// Read with read access only: a standard user may read the entry, not change it.
bool ReadUninstallString(RegistryObject& registry, const std::string& keyPath, std::string& value) {
    registry.SetRoot(kHkeyLocalMachine);
    KeyCloser closer(registry);
    return registry.OpenKeyToRead(keyPath) && ReadIfPresent(registry, "UninstallString", value);
}

// The same path in the 32-bit branch: "WOW6432Node\" inserted after its first backslash.
void MoveToWow6432Node(std::string& path) {
    if (const auto firstBackslash = path.find('\\'); firstBackslash != std::string::npos)
        path.insert(firstBackslash + 1, "WOW6432Node\\");
}

}  // namespace

bool ReadIfPresent(RegistryObject& registry, const char* name, std::string& value) {
    const std::string valueName = name;  // one string for both calls, not one at each caller
    if (!registry.ValueExists(valueName)) return false;
    value = registry.ReadString(valueName);
    return true;
}

std::optional<std::string> FolderFromUninstallString(const std::string& uninstallString) {
    // Uninstallers often write "C:\...\unins000.exe" /ARGS: the folder is that of the quoted path.
    if (!uninstallString.empty() && uninstallString.front() == '"') {
        // From after the opening quote to the closing one, or to the end.
        const std::size_t end = std::min(uninstallString.find('"', 1), uninstallString.size());
        const std::string_view path(uninstallString.data() + 1, end - 1);
        const auto backslash = path.rfind('\\');
        if (backslash == std::string_view::npos) return std::nullopt;
        return std::string(path.data(), backslash + 1);
    }
    if (uninstallString.size() < 2) return std::nullopt;
    const auto backslash = uninstallString.rfind('\\', uninstallString.size() - 2);
    if (backslash == std::string::npos) return std::nullopt;
    return std::string(uninstallString.data(), backslash + 1);
}

bool DiscoverHost(Platform& platform, SharedState& state) {
    RegistryObject& registry = *state.SharedRegistry;
    const std::string programFiles = ProgramFilesFolder(registry);
    state.UserIsAdmin = platform.session.IsUserAnAdmin();
    try {
        ReadUserShellFolders(registry);
    } catch (const UpdaterError&) {
        registry.CloseKey();
        ShowErrorBilingual(platform, state, "No access to system registry", "Нет доступа к системному реестру");
        return false;
    }
    state.UninstallKeyPath = kWindowsCurrentVersionPath;
    state.UninstallKeyPath += "Uninstall\\";
    state.HostFolder = programFiles;
    state.HostFolder += state.HostName;

    // The native entry, else its 32-bit twin. A value with no folder to cut (empty, a bare file name) keeps the
    // default folder, but the entry is still the one that the size record goes to.
    std::string entryPath = state.UninstallKeyPath + state.HostName;
    for (int view = 0; view < 2; ++view) {
        if (view == 1) MoveToWow6432Node(entryPath);
        std::string value;
        if (!ReadUninstallString(registry, entryPath, value)) continue;
        state.UninstallEntryPath = entryPath;
        if (auto folder = FolderFromUninstallString(value)) {
            state.HostFolder = std::move(*folder);
            state.HostFolderFrom = HostFolderOrigin::UninstallEntry;
        }
        break;
    }
    AddTrailingBackslash(state.HostFolder);
    return true;
}

}  // namespace tilo
