#include "lang/integer_text.h"

namespace tilo {
namespace {

int DigitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hexadecimal) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> ConvertInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hexadecimal = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hexadecimal = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;

    // Decimal: up to 2^31 (the magnitude of the most negative number); hexadecimal: up to 2^32 - 1.
    // In 32 bits: the next digit fits while the magnitude is at most (limit - digit) / base.
    const std::uint32_t limit = hexadecimal ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    const std::uint32_t base = hexadecimal ? 16 : 10;
    std::uint32_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], hexadecimal);
        if (digit < 0) return std::nullopt;
        if (magnitude > (limit - static_cast<std::uint32_t>(digit)) / base) return std::nullopt;
        magnitude = magnitude * base + static_cast<std::uint32_t>(digit);
    }
    const std::uint32_t bits = negative ? 0 - magnitude : magnitude;
    return static_cast<std::int32_t>(bits);
}

}  // namespace tilo
