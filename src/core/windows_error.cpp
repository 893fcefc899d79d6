#include "core/windows_error.h"

#include "core/text.h"

namespace tilo {

std::string WindowsError(SystemQueries& system, std::uint32_t code) {
    std::string text = system.ErrorText(code);
    // One log line: FormatMessage's line end and the sentence's full stop go.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    std::string error = "Windows error ";
    AppendDigits(error, code, 10);
    if (!text.empty()) {
        error += " (";
        error += text;
        error += ')';
    }
    return error;
}

}  // namespace tilo
