// advapi32's registry calls (SystemProcedure: from kernelbase where Windows keeps them). Each method returns the
// LSTATUS of its Reg* call itself: these functions report their error as the result and do not set the
// thread's last error.
#include <string>

#include "platform/win32/code_pages.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace tilo::win32 {
namespace {

HKEY ToHkey(std::uintptr_t value) { return reinterpret_cast<HKEY>(value); }
// Value names here are ASCII, which every ANSI code page widens byte by byte.
std::wstring WideName(const std::string& name) { return Widen(name, CP_ACP); }
// The predefined roots are sign-extended 32-bit values (HKEY_CURRENT_USER is (HKEY)(LONG)0x80000001).
HKEY RootHkey(RegistryRoot root) { return ToHkey(static_cast<std::uintptr_t>(static_cast<LONG>(root))); }

// A value's bytes as stored: its size first, then the data (RegQueryValueExA or W, by the name's type).
template <typename Query, typename Char>
long QueryBytes(Query query, RegistryKey key, const Char* name, std::uint32_t& type, std::string& data) {
    if (query == nullptr) return ERROR_PROC_NOT_FOUND;
    DWORD valueType = 0;
    DWORD size = 0;
    LSTATUS status = query(ToHkey(key), name, nullptr, &valueType, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data.assign(size, '\0');
        status = query(ToHkey(key), name, nullptr, &valueType, reinterpret_cast<BYTE*>(data.data()), &size);
        data.resize(status == ERROR_SUCCESS ? size : 0);
    }
    type = valueType;
    return status;
}

}  // namespace

long Win32Registry::OpenKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) {
    static LazyFunction<decltype(&::RegOpenKeyExA)> openLookup{"advapi32.dll", "RegOpenKeyExA"};
    const auto open = openLookup.get();
    if (open == nullptr) return ERROR_PROC_NOT_FOUND;
    HKEY opened = nullptr;
    const LSTATUS status = open(RootHkey(root), path.c_str(), 0, access, &opened);
    key = reinterpret_cast<RegistryKey>(opened);
    return status;
}

long Win32Registry::CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) {
    static LazyFunction<decltype(&::RegCreateKeyExA)> createLookup{"advapi32.dll", "RegCreateKeyExA"};
    const auto create = createLookup.get();
    if (create == nullptr) return ERROR_PROC_NOT_FOUND;
    HKEY created = nullptr;
    const LSTATUS status = create(RootHkey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &created, nullptr);
    key = reinterpret_cast<RegistryKey>(created);
    return status;
}

long Win32Registry::QueryValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) {
    static LazyFunction<decltype(&::RegQueryValueExA)> query{"advapi32.dll", "RegQueryValueExA"};
    return QueryBytes(query.get(), key, name.c_str(), type, data);
}

long Win32Registry::SetDwordValue(RegistryKey key, const std::string& name, std::uint32_t value) {
    static LazyFunction<decltype(&::RegSetValueExA)> setLookup{"advapi32.dll", "RegSetValueExA"};
    const auto set = setLookup.get();
    if (set == nullptr) return ERROR_PROC_NOT_FOUND;
    const DWORD data = value;
    return set(ToHkey(key), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

long Win32Registry::QueryWideValue(RegistryKey key, const std::string& name, std::uint32_t& type,
                                   std::string& data) {
    static LazyFunction<decltype(&::RegQueryValueExW)> query{"advapi32.dll", "RegQueryValueExW"};
    return QueryBytes(query.get(), key, WideName(name).c_str(), type, data);
}

long Win32Registry::SetWideValue(RegistryKey key, const std::string& name, std::uint32_t type,
                                 const std::string& data) {
    static LazyFunction<decltype(&::RegSetValueExW)> setLookup{"advapi32.dll", "RegSetValueExW"};
    const auto set = setLookup.get();
    if (set == nullptr) return ERROR_PROC_NOT_FOUND;
    return set(ToHkey(key), WideName(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
               static_cast<DWORD>(data.size()));
}

long Win32Registry::DeleteValue(RegistryKey key, const std::string& name) {
    static LazyFunction<decltype(&::RegDeleteValueA)> removeLookup{"advapi32.dll", "RegDeleteValueA"};
    const auto remove = removeLookup.get();
    if (remove == nullptr) return ERROR_PROC_NOT_FOUND;
    return remove(ToHkey(key), name.c_str());
}

void Win32Registry::CloseKey(RegistryKey key) {
    static LazyFunction<decltype(&::RegCloseKey)> lookup{"advapi32.dll", "RegCloseKey"};
    if (const auto close = lookup.get()) close(ToHkey(key));
}

}  // namespace tilo::win32
