// user32's message boxes, never with an owner window. user32 is loaded with the first box: a silent run
// never maps it (nor the graphics and window-system DLLs that come with it).
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {

int Win32Dialogs::MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) {
    static LazyFunction<decltype(&::MessageBoxA)> lookup{"user32.dll", "MessageBoxA"};
    const auto messageBox = lookup.get();
    if (messageBox == nullptr) return 0;  // as a box that could not be shown
    return messageBox(nullptr, text.c_str(), caption.c_str(), style);
}

int Win32Dialogs::MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                                std::uint16_t language) {
    static LazyFunction<decltype(&::MessageBoxExA)> lookup{"user32.dll", "MessageBoxExA"};
    const auto messageBox = lookup.get();
    if (messageBox == nullptr) return 0;
    return messageBox(nullptr, text.c_str(), caption.c_str(), style, language);
}

}  // namespace tilo::win32
