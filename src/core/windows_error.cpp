#include "core/windows_error.h"

namespace tilo {

std::string WindowsError(SystemQueries& system, std::uint32_t code) {
    std::string text = system.ErrorText(code);
    // One log line: FormatMessage's line end and the sentence's full stop go.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    const std::string number = "Windows error " + std::to_string(code);
    return text.empty() ? number : number + " (" + text + ")";
}

}  // namespace tilo
