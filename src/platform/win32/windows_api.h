#pragma once
// The one header of the program that includes the Windows SDK. The seam's method names (PostMessage,
// FindResource, ShellExecute, ...) are also the SDK's character-set macros; this code calls the ANSI functions
// by their own names, so the macros go.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wincrypt.h>
#include <bcrypt.h>

#include "platform/handle.h"

// kernel32's functions report through their results and the thread's last error, never by a C++ exception.
// Declared so, a call to one needs no cleanup code around it for an exception (the compiler assumes any call to
// a function it cannot see may throw). The same declarations, with the attribute added.
#define TILO_NOTHROW_IMPORT(name) __declspec(dllimport) decltype(::name) name __attribute__((nothrow));
extern "C" {
TILO_NOTHROW_IMPORT(CloseHandle) TILO_NOTHROW_IMPORT(CreateFileA) TILO_NOTHROW_IMPORT(CreateFileMappingA)
TILO_NOTHROW_IMPORT(CreatePipe) TILO_NOTHROW_IMPORT(CreateProcessA) TILO_NOTHROW_IMPORT(CreateThread)
TILO_NOTHROW_IMPORT(DeleteFileA) TILO_NOTHROW_IMPORT(FindClose) TILO_NOTHROW_IMPORT(FindFirstFileA)
TILO_NOTHROW_IMPORT(FindNextFileA) TILO_NOTHROW_IMPORT(FindResourceA) TILO_NOTHROW_IMPORT(FlushFileBuffers)
TILO_NOTHROW_IMPORT(FormatMessageA) TILO_NOTHROW_IMPORT(GetCurrentProcessId)
TILO_NOTHROW_IMPORT(GetEnvironmentVariableA) TILO_NOTHROW_IMPORT(GetFileAttributesA)
TILO_NOTHROW_IMPORT(GetFileInformationByHandle) TILO_NOTHROW_IMPORT(GetFileSizeEx) TILO_NOTHROW_IMPORT(GetFileType)
TILO_NOTHROW_IMPORT(GetLastError) TILO_NOTHROW_IMPORT(GetLocalTime) TILO_NOTHROW_IMPORT(GetLocaleInfoA)
TILO_NOTHROW_IMPORT(GetModuleFileNameA) TILO_NOTHROW_IMPORT(GetModuleHandleA) TILO_NOTHROW_IMPORT(GetProcAddress)
TILO_NOTHROW_IMPORT(GetProcessTimes) TILO_NOTHROW_IMPORT(GetStartupInfoA) TILO_NOTHROW_IMPORT(GetSystemDirectoryA)
TILO_NOTHROW_IMPORT(GetSystemInfo) TILO_NOTHROW_IMPORT(GetTickCount) TILO_NOTHROW_IMPORT(GetUserDefaultLCID)
TILO_NOTHROW_IMPORT(GetVersionExA) TILO_NOTHROW_IMPORT(LoadLibraryA) TILO_NOTHROW_IMPORT(LoadLibraryExA)
TILO_NOTHROW_IMPORT(LoadResource) TILO_NOTHROW_IMPORT(LocalFree) TILO_NOTHROW_IMPORT(LockResource)
TILO_NOTHROW_IMPORT(MoveFileExA) TILO_NOTHROW_IMPORT(MultiByteToWideChar) TILO_NOTHROW_IMPORT(OpenProcess)
TILO_NOTHROW_IMPORT(PeekNamedPipe) TILO_NOTHROW_IMPORT(QueryPerformanceCounter) TILO_NOTHROW_IMPORT(ReadFile)
TILO_NOTHROW_IMPORT(SetCurrentDirectoryA) TILO_NOTHROW_IMPORT(SetFileAttributesA)
TILO_NOTHROW_IMPORT(SetHandleInformation) TILO_NOTHROW_IMPORT(SetLastError) TILO_NOTHROW_IMPORT(SizeofResource)
TILO_NOTHROW_IMPORT(Sleep) TILO_NOTHROW_IMPORT(TerminateProcess) TILO_NOTHROW_IMPORT(WaitForSingleObject)
TILO_NOTHROW_IMPORT(WideCharToMultiByte) TILO_NOTHROW_IMPORT(WriteFile)
}
#undef TILO_NOTHROW_IMPORT

#undef FindResource
#undef GetVersionEx
#undef MessageBox
#undef OemToChar
#undef PostMessage
#undef SetCurrentDirectory
#undef ShellExecute

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace tilo::win32 {

// A handle of the seam as Windows takes it, and what Windows handed out as a handle of the seam.
template <typename Kind>
HANDLE ToHandle(Handle<Kind> handle) {
    return reinterpret_cast<HANDLE>(handle.value);
}
template <typename SeamHandle, typename Native>
SeamHandle FromNative(Native native) {
    return SeamHandle{reinterpret_cast<std::uintptr_t>(native)};
}

// A kernel32 function that older Windows versions lack, looked up at run time; nullptr where it is missing.
template <typename Function>
Function KernelFunction(const char* name) {
    const FARPROC address = ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace tilo::win32
