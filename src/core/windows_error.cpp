#include "core/windows_error.h"

#include "core/text.h"

namespace tilo {

void AppendWindowsError(std::string& line, SystemQueries& system, std::uint32_t code) {
    std::string text = system.ErrorText(code);
    // One log line: FormatMessage's line end and the sentence's full stop go.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    line += "Windows error ";
    AppendDigits(line, code, 10);
    if (!text.empty()) {
        line += " (";
        line += text;
        line += ')';
    }
}

}  // namespace tilo
