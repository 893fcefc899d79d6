#pragma once
// The size of the installation, recorded as "EstimatedSize" in the host's uninstall entry.
#include <cstdint>
#include <optional>
#include <string>

#include "core/shared_state.h"

namespace tilo {

// What the size record did, for the caller and the run log.
struct SizeRecord {
    enum class Outcome {
        Written,    // "EstimatedSize" holds `sizeKb` in the entry at `keyPath`
        NoEntry,    // discovery found no uninstall entry: nothing is written, no key is made
        EntryGone,  // the entry no longer opens
        NoFolder,   // the host folder does not exist
    };
    Outcome outcome = Outcome::NoEntry;
    std::string keyPath;  // under HKEY_LOCAL_MACHINE, in the view the entry was found in
    std::uint32_t sizeKb = 0;
};

// Writes the size of HostFolder into the uninstall entry that discovery found, never into a new key. A failed
// write raises RegistryError.
SizeRecord RecordInstallationSize(Platform& platform, SharedState& state);

// The size of everything below the folder in KiB, as much as a DWORD holds; junctions and symbolic links to
// folders are not followed. Nothing when the folder does not exist.
std::optional<std::uint32_t> FolderSizeKb(Platform& platform, const std::string& folder);

}  // namespace tilo
