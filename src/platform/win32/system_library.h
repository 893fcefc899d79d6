#pragma once
// System DLLs that only some runs need (user32 for a box, shell32 or ole32 for starting the host, ...): loaded
// on first use, from the system folder only, so that a run that never needs them never maps them.
#include <atomic>
#include <string>

#include "platform/win32/windows_api.h"

namespace tilo::win32 {

// GetSystemDirectoryA; empty when it fails.
std::string SystemFolder();

// The module of a system DLL: the one already mapped, else loaded from the system folder; nullptr on failure.
HMODULE LoadSystemLibrary(const char* dll);

// The address of a function of a system DLL; nullptr when the DLL or the function is missing. advapi32's
// functions (registry, token, CryptoAPI) come from kernelbase where it has them: Windows 8 and later, and Wine,
// keep the registry and token functions there, in a DLL that every process has mapped, so a silent run never
// maps advapi32 (under Wine it brings two more DLLs, about 3 ms of the start). Elsewhere, or for a function that
// kernelbase lacks, advapi32 is loaded on first use, from the system folder.
FARPROC SystemProcedure(const char* dll, const char* name);

template <typename Function>
Function SystemFunction(const char* dll, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemProcedure(dll, name)));
}

// The type of a system function's address as it is called: the same function, known to throw no C++ exception
// (a system DLL reports through results and the last error). Calls through it need no cleanup code for one.
template <typename Function>
struct NothrowOf;
template <typename Result, typename... Arguments>
struct NothrowOf<Result(WINAPI*)(Arguments...)> {
    using Type = Result(WINAPI*)(Arguments...) noexcept;
};

// A function of a system DLL that is looked up on its first use and kept: a function-local
// `static LazyFunction<decltype(&::FindWindowA)> findWindow{"user32.dll", "FindWindowA"};` is then called, or
// compared with nullptr, as the function itself. Initialised at compile time, such a static needs none of the
// C++ runtime's guard code; threads that race look up the same address.
template <typename Function>
class LazyFunction {
public:
    using Call = typename NothrowOf<Function>::Type;

    constexpr LazyFunction(const char* dll, const char* name) : dll_(dll), name_(name) {}
    LazyFunction(const LazyFunction&) = delete;
    LazyFunction& operator=(const LazyFunction&) = delete;

    operator Call() { return get(); }
    // The function, or nullptr: a call site that tests it first keeps what it got.
    Call get() {
        Call function = function_.load(std::memory_order_relaxed);
        if (function == nullptr) {
            function = SystemFunction<Call>(dll_, name_);
            function_.store(function, std::memory_order_relaxed);
        }
        return function;
    }

private:
    const char* dll_;
    const char* name_;
    std::atomic<Call> function_{nullptr};
};

}  // namespace tilo::win32
