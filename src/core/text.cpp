#include "core/text.h"

namespace tilo {

std::string LowerAscii(std::string text) {
    LowerAsciiInPlace(text);
    return text;
}

void LowerAsciiInPlace(std::string& text) {
    for (char& c : text) c = LowerAsciiChar(c);
}

bool EqualLowered(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
    return true;
}

void AppendDigits(std::string& text, std::uint32_t value, std::uint32_t base, std::size_t width) {
    char reversed[32];  // a 32-bit number has at most 32 digits, in base 2
    std::size_t count = 0;
    do {
        reversed[count++] = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0);
    if (width > count) text.append(width - count, '0');
    while (count != 0) text += reversed[--count];
}

void AppendDecimal(std::string& text, std::int32_t value) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        text += '-';
        magnitude = 0u - magnitude;
    }
    AppendDigits(text, magnitude, 10);
}

std::string Digits(std::uint32_t value, std::uint32_t base, std::size_t width) {
    std::string digits;
    AppendDigits(digits, value, base, width);
    return digits;
}

void AddTrailingBackslash(std::string& folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
}

}  // namespace tilo
