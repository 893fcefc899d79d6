#pragma once
// What the updater asks of the Windows registry: the calls of advapi32, one to one.
#include <cstdint>
#include <string>

namespace tilo {

using RegistryRoot = std::uint32_t;
inline constexpr RegistryRoot kHkeyCurrentUser = 0x80000001u;
inline constexpr RegistryRoot kHkeyLocalMachine = 0x80000002u;

inline constexpr std::uint32_t kKeyQueryValue = 0x0001u;
inline constexpr std::uint32_t kKeySetValue = 0x0002u;
inline constexpr std::uint32_t kKeyRead = 0x20019u;
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100u;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003Fu;

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;

// An open key as the platform knows it; 0 is no key.
using RegistryKey = std::uintptr_t;

class Registry {
public:
    // RegOpenKeyExA(root, path, 0, access, &key).
    virtual long OpenKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) = 0;
    // RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr).
    virtual long CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) = 0;
    // RegQueryValueExA: the value's type and raw bytes (string values keep their terminating NUL, if stored).
    virtual long QueryValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) = 0;
    // RegSetValueExA with REG_DWORD.
    virtual long SetDwordValue(RegistryKey key, const std::string& name, std::uint32_t value) = 0;
    // RegQueryValueExW: the value's type and raw bytes, strings as UTF-16 without conversion. `name` is ASCII.
    virtual long QueryWideValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) = 0;
    // RegSetValueExW with the given type and raw bytes. `name` is ASCII.
    virtual long SetWideValue(RegistryKey key, const std::string& name, std::uint32_t type,
                              const std::string& data) = 0;
    // RegDeleteValueA.
    virtual long DeleteValue(RegistryKey key, const std::string& name) = 0;
    // RegCloseKey.
    virtual void CloseKey(RegistryKey key) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~Registry() = default;
};

}  // namespace tilo
