#include "platform/win32/system_library.h"

#include <cstring>

namespace tilo::win32 {

HMODULE LoadSystemLibrary(const char* dll) {
    if (const HMODULE loaded = ::GetModuleHandleA(dll)) return loaded;
    if (const HMODULE module = ::LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // Windows without KB2533623 rejects the search flag: name the file in the system folder ourselves.
    if (::GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    std::string path = SystemFolder();
    if (path.empty()) return nullptr;
    path += '\\';
    path += dll;
    return ::LoadLibraryA(path.c_str());
}

FARPROC SystemProcedure(const char* dll, const char* name) {
    if (std::strcmp(dll, "advapi32.dll") == 0)
        if (const HMODULE kernelBase = ::GetModuleHandleA("kernelbase.dll"))
            if (const FARPROC address = ::GetProcAddress(kernelBase, name)) return address;
    const HMODULE module = LoadSystemLibrary(dll);
    return module != nullptr ? ::GetProcAddress(module, name) : nullptr;
}

std::string SystemFolder() {
    char folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

}  // namespace tilo::win32
