// tilo-update.exe's entry: harden the DLL search first, then hand the seam to the core.
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "update/program_entry.h"

namespace {

// Before anything else can load a DLL: a DLL that a later call loads on demand comes from System32 only, never
// from the folder the updater was downloaded to or the current directory.
void HardenDllLoading() {
    // SetDefaultDllDirectories: Windows 8, or Windows 7 and Vista with KB2533623; absent before.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    if (const auto setDefault = tilo::win32::KernelFunction<SetDefaultDllDirectoriesFunction>(
            "SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Takes the current directory out of the search order where the call above is missing.
    ::SetDllDirectoryA("");
}

}  // namespace

// Visible to the C runtime's start-up code although the exe is compiled as one unit with -fwhole-program.
__attribute__((externally_visible)) int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HardenDllLoading();
    tilo::win32::Win32Platform windows;
    return tilo::RunProgramEntry(windows.platform);
}
