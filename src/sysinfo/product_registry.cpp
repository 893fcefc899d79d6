#include "sysinfo/product_registry.h"

#include "core/text.h"
#include "platform/owned.h"

namespace tilo::edition {
namespace {

constexpr char kCurrentVersionPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kProductOptionsPath[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr char kServicePack6aHotfixPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";

// Reading, in the native view, so that the 32-bit updater reads the 64-bit key on 64-bit Windows, whether or
// not the user may change the key.
constexpr std::uint32_t kProductNameAccess = kKeyRead | kKeyWow64_64Key;
// ProductOptions "ProductType" is read into a buffer of this size; a longer value fails to read.
constexpr std::size_t kProductTypeBufferBytes = 256;

OwnedKey OpenMachineKey(Registry& registry, const char* path, std::uint32_t access) {
    RegistryKey key = 0;
    if (registry.OpenKey(kHkeyLocalMachine, path, access, key) != kErrorSuccess) return {};
    return OwnedKey(registry, key);
}

// A string value's data cut to its text: up to its terminating NUL.
void CutAtNul(std::string& data) {
    if (const auto end = data.find('\0'); end != std::string::npos) data.resize(end);
}

}  // namespace

bool ReadProductName(Registry& registry, std::string& name) {
    const OwnedKey key = OpenMachineKey(registry, kCurrentVersionPath, kProductNameAccess);
    if (!key) return false;
    std::uint32_t type = 0;
    std::string data;
    if (registry.QueryValue(key.get(), "ProductName", type, data) != kErrorSuccess) return false;
    // A value of another type is no name; it counts as missing rather than stopping start-up.
    if (type != kRegSz && type != kRegExpandSz) return false;
    CutAtNul(data);
    name = std::move(data);
    return true;
}

const char* ProductOptionsEditionWord(Registry& registry) {
    const OwnedKey key = OpenMachineKey(registry, kProductOptionsPath, kKeyQueryValue);
    if (!key) return "";
    std::uint32_t type = 0;
    std::string data;
    if (registry.QueryValue(key.get(), "ProductType", type, data) != kErrorSuccess) return "";
    if (data.size() > kProductTypeBufferBytes || type != kRegSz) return "";
    CutAtNul(data);
    const std::string productType = LowerAscii(std::move(data));
    if (productType == "winnt") return "Workstation";
    if (productType == "lanmannt") return "Server";
    if (productType == "servernt") return "Advanced Server";
    return "Unknown";
}

bool HasServicePack6aHotfix(Registry& registry) {
    return static_cast<bool>(OpenMachineKey(registry, kServicePack6aHotfixPath, kKeyQueryValue));
}

}  // namespace tilo::edition
