#include "core/text.h"

namespace tilo {

std::string LowerAscii(std::string text) {
    for (char& c : text) c = LowerAsciiChar(c);
    return text;
}

void AddTrailingBackslash(std::string& folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
}

}  // namespace tilo
