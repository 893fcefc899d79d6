#pragma once
// The ties to a running host: its named mapping and its main window.
#include <cstdint>
#include <string>

#include "platform/handle.h"

namespace tilo {


inline constexpr std::uint32_t kErrorAlreadyExists = 183;
inline constexpr std::uint32_t kWmQuit = 0x0012;

class HostSignals {
public:
    // CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeLow, name); GetLastError after it.
    virtual KernelHandle CreatePagingFileMapping(const std::string& name, std::uint32_t sizeLow,
                                                 std::uint32_t& lastError) = 0;
    // CloseHandle.
    virtual void CloseHandle(KernelHandle handle) = 0;
    // FindWindowA(className, nullptr).
    virtual WindowHandle FindWindowByClass(const std::string& className) = 0;
    // PostMessageA.
    virtual bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~HostSignals() = default;
};

}  // namespace tilo
