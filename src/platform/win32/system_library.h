#pragma once
// System DLLs that only some runs need (user32 for a box, shell32 or ole32 for starting the host, ...): loaded
// on first use, from the system folder only, so that a run that never needs them never maps them.
#include <string>

#include "platform/win32/windows_api.h"

namespace tilo::win32 {

// GetSystemDirectoryA; empty when it fails.
std::string SystemFolder();

// The module of a system DLL: the one already mapped, else loaded from the system folder; nullptr on failure.
HMODULE LoadSystemLibrary(const char* dll);

// A function of a system DLL; nullptr when the DLL or the function is missing. Callers keep the result in a
// function-local static, so each function is looked up once.
template <typename Function>
Function SystemFunction(const char* dll, const char* name) {
    const HMODULE module = LoadSystemLibrary(dll);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// A function of advapi32 (registry, token, CryptoAPI). Windows 8 and later, and Wine, keep the registry and
// token functions in kernelbase, which every process has mapped: taken from there, a silent run never maps
// advapi32 (under Wine it brings two more DLLs, about 3 ms of the start). Elsewhere, or for a function that
// kernelbase lacks, advapi32 is loaded on first use, from the system folder. nullptr when neither has it.
template <typename Function>
Function AdvapiFunction(const char* name) {
    if (const HMODULE kernelBase = ::GetModuleHandleA("kernelbase.dll"))
        if (const FARPROC address = ::GetProcAddress(kernelBase, name))
            return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    return SystemFunction<Function>("advapi32.dll", name);
}

}  // namespace tilo::win32
