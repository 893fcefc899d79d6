#include "lang/placeholders.h"

namespace tilo {

std::string FillPlaceholders(std::string text, const std::vector<std::string>& arguments) {
    for (std::size_t k = 1; k <= 4 && k <= arguments.size(); ++k) {
        const char placeholder[] = {'%', static_cast<char>('0' + k)};  // two characters, no terminator
        std::size_t found = text.find(placeholder, 0, sizeof placeholder);
        if (found == std::string::npos) break;
        const std::string& argument = arguments[k - 1];
        std::string filled;
        std::size_t copied = 0;
        for (; found != std::string::npos; found = text.find(placeholder, copied, sizeof placeholder)) {
            filled.append(text, copied, found - copied);
            filled += argument;
            copied = found + sizeof placeholder;
        }
        filled.append(text, copied, std::string::npos);
        text = std::move(filled);
    }
    return text;
}

}  // namespace tilo
