#include "update/installation_size.h"

#include <algorithm>
#include <vector>

namespace tilo {

SizeRecord RecordInstallationSize(Platform& platform, SharedState& state) {
    SizeRecord record;
    record.keyPath = state.UninstallEntryPath;
    if (record.keyPath.empty()) return record;
    RegistryObject& registry = *state.SharedRegistry;
    registry.SetRoot(kHkeyLocalMachine);
    KeyCloser closer(registry);
    // Opened to write, in the registry view the entry was found in (its path names the 32-bit branch itself).
    if (!registry.OpenKey(record.keyPath, false)) {
        record.outcome = SizeRecord::Outcome::EntryGone;
        return record;
    }
    const auto sizeKb = FolderSizeKb(platform, state.HostFolder);
    if (!sizeKb) {
        record.outcome = SizeRecord::Outcome::NoFolder;
        return record;
    }
    registry.WriteInteger("EstimatedSize", static_cast<std::int32_t>(*sizeKb));
    record.outcome = SizeRecord::Outcome::Written;
    record.sizeKb = *sizeKb;
    return record;
}

std::optional<std::uint32_t> FolderSizeKb(Platform& platform, const std::string& folder) {
    if (folder.empty() || !platform.files.DirectoryExists(folder)) return std::nullopt;
    std::uint64_t bytes = 0;
    // Folders are walked in the order they are found; the list only grows.
    std::vector<std::string> folders;
    folders.push_back(folder);
    for (std::size_t next = 0; next < folders.size(); ++next) {
        std::string path = folders[next];
        AddTrailingBackslash(path);
        const std::size_t folderLength = path.size();
        path += "*.*";
        for (const DirectoryEntry& entry : platform.files.List(path)) {
            if (!(entry.attributes & kFileAttributeDirectory)) {
                bytes += entry.size;
            } else if (entry.name != "." && entry.name != ".." && !(entry.attributes & kFileAttributeReparsePoint)) {
                path.resize(folderLength);
                path += entry.name;
                folders.push_back(path);
            }
        }
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes >> 10, 0xFFFFFFFFu));
}

}  // namespace tilo
