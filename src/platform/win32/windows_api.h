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
