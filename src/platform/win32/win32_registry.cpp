// advapi32's registry calls. Each method returns the LSTATUS of its Reg* call itself: these functions report
// their error as the result and do not set the thread's last error.
#include <string>

#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace tilo::win32 {
namespace {

HKEY ToHkey(std::uintptr_t value) { return reinterpret_cast<HKEY>(value); }
// Value names here are ASCII: widened byte by byte.
std::wstring WideName(const std::string& name) { return std::wstring(name.begin(), name.end()); }
// The predefined roots are sign-extended 32-bit values (HKEY_CURRENT_USER is (HKEY)(LONG)0x80000001).
HKEY RootHkey(RegistryRoot root) { return ToHkey(static_cast<std::uintptr_t>(static_cast<LONG>(root))); }

}  // namespace

long Win32Registry::OpenKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) {
    HKEY opened = nullptr;
    const LSTATUS status = ::RegOpenKeyExA(RootHkey(root), path.c_str(), 0, access, &opened);
    key = reinterpret_cast<RegistryKey>(opened);
    return status;
}

long Win32Registry::CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) {
    HKEY created = nullptr;
    const LSTATUS status = ::RegCreateKeyExA(RootHkey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             access, nullptr, &created, nullptr);
    key = reinterpret_cast<RegistryKey>(created);
    return status;
}

long Win32Registry::QueryValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) {
    DWORD valueType = 0;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &valueType, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data.assign(size, '\0');
        status = ::RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &valueType,
                                    reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(status == ERROR_SUCCESS ? size : 0);
    }
    type = valueType;
    return status;
}

long Win32Registry::SetDwordValue(RegistryKey key, const std::string& name, std::uint32_t value) {
    const DWORD data = value;
    return ::RegSetValueExA(ToHkey(key), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof data);
}

long Win32Registry::QueryWideValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                                   std::string& data) {
    const std::wstring wideName = WideName(name);
    DWORD valueType = 0;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExW(ToHkey(key), wideName.c_str(), nullptr, &valueType, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data.assign(size, '\0');
        status = ::RegQueryValueExW(ToHkey(key), wideName.c_str(), nullptr, &valueType,
                                    reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(status == ERROR_SUCCESS ? size : 0);
    }
    type = valueType;
    return status;
}

long Win32Registry::SetWideValue(RegistryKey key, const std::string& name, std::uint32_t type,
                                 const std::string& data) {
    return ::RegSetValueExW(ToHkey(key), WideName(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size()));
}

long Win32Registry::DeleteValue(RegistryKey key, const std::string& name) {
    return ::RegDeleteValueA(ToHkey(key), name.c_str());
}

void Win32Registry::CloseKey(RegistryKey key) { ::RegCloseKey(ToHkey(key)); }

}  // namespace tilo::win32
