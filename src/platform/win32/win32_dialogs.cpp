// user32's message boxes, never with an owner window.
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace tilo::win32 {

int Win32Dialogs::MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) {
    return ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
}

int Win32Dialogs::MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                                std::uint16_t language) {
    return ::MessageBoxExA(nullptr, text.c_str(), caption.c_str(), style, language);
}

}  // namespace tilo::win32
