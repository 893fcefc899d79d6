// tilo-update.exe's entry, in place of the C runtime's start-up code: harden the DLL search first, let msvcrt
// split the command line, then hand the seam to the core.
//
// The runtime's start-up code (about 9 KB with what it brings) prepares much that this program never uses:
// static constructors (it has none: every static is constant-initialised), the relocation of data imported from
// DLLs (the exe is linked with --disable-auto-import, so the linker refuses any such import), thread-local
// storage callbacks, the floating-point unit's precision, a handler that turns processor faults into C signals,
// and exit(), whose list of functions to call at exit is empty here.
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "update/program_entry.h"

// msvcrt's own start-up functions (declared by no public header).
extern "C" {
struct MsvcrtStartupInfo {
    int newMode;
};
// Returns nothing in older versions of msvcrt: success is told by the count, which holds the program's name.
void __cdecl __getmainargs(int* count, char*** arguments, char*** environment, int expandWildcards,
                           MsvcrtStartupInfo* startupInfo);
void __cdecl __set_app_type(int type);
}

namespace {

constexpr int kGuiApplication = 2;       // msvcrt reports its own fatal errors in a box, not on a console
constexpr int kUnexpectedErrorExit = 6;  // the program's exit code for an unexpected error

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

int RunTheUpdater() {
    tilo::win32::Win32Platform windows;
    return tilo::RunProgramEntry(windows.platform);
}

}  // namespace

// The process starts here. It never returns, so its calling convention does not matter.
extern "C" __attribute__((externally_visible, noreturn)) void WinMainCRTStartup() {
    HardenDllLoading();
    __set_app_type(kGuiApplication);
    // Fills msvcrt's __argc and __argv, which the seam reads; no wildcard expansion. Without them the switches
    // would be lost and an interactive update would start in place of the one asked for.
    int count = 0;
    char** arguments = nullptr;
    char** environment = nullptr;
    MsvcrtStartupInfo startupInfo{0};
    __getmainargs(&count, &arguments, &environment, 0, &startupInfo);
    if (count < 1) ::ExitProcess(kUnexpectedErrorExit);
    ::ExitProcess(RunTheUpdater());
}
