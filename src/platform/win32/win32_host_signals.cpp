// The named mapping and the main window by which a running host is known. The window calls need user32,
// loaded only once the mapping has shown that a host runs.
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {

KernelHandle Win32HostSignals::CreatePagingFileMapping(const std::string& name, std::uint32_t sizeLow,
                                                       std::uint32_t& lastError) {
    const HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeLow,
                                                name.c_str());
    lastError = ::GetLastError();
    return FromNative<KernelHandle>(mapping);
}

void Win32HostSignals::CloseHandle(KernelHandle handle) { ::CloseHandle(ToHandle(handle)); }

WindowHandle Win32HostSignals::FindWindowByClass(const std::string& className) {
    static LazyFunction<decltype(&::FindWindowA)> lookup{"user32.dll", "FindWindowA"};
    const auto findWindow = lookup.get();
    if (findWindow == nullptr) return {};
    return FromNative<WindowHandle>(findWindow(className.c_str(), nullptr));
}

bool Win32HostSignals::PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
    static LazyFunction<decltype(&::PostMessageA)> lookup{"user32.dll", "PostMessageA"};
    const auto postMessage = lookup.get();
    return postMessage != nullptr && postMessage(reinterpret_cast<HWND>(window.value), message, wParam, lParam) != FALSE;
}

}  // namespace tilo::win32
