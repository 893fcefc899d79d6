#pragma once
// Small text rules that every part of the updater shares.
#include <cstdint>
#include <string>
#include <string_view>

namespace tilo {

// Lowers A to Z only; every other byte stays.
constexpr char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAscii(std::string text);
// The same, on the text itself: no copy for a text that is lowered where it lies.
void LowerAsciiInPlace(std::string& text);
// Equal but for the case of the letters A to Z, without a lowered copy of either.
bool EqualLowered(std::string_view a, std::string_view b);

// The number in decimal (base 10) or upper-case hexadecimal (base 16), padded with zeros to `width` digits; the
// program carries no printf.
std::string Digits(std::uint32_t value, std::uint32_t base, std::size_t width = 1);
// The same digits, appended to `text`: a line made of several numbers needs no string for each.
void AppendDigits(std::string& text, std::uint32_t value, std::uint32_t base, std::size_t width = 1);
// A signed number in decimal, "-" before a negative one.
void AppendDecimal(std::string& text, std::int32_t value);

// Where a file's name begins in a path: after its last backslash, or at 0 when it has none.
inline std::size_t NameStart(std::string_view path) { return path.rfind('\\') + 1; }

// Appends "\" unless the text is empty or already ends in one: a stored folder always ends in a backslash.
void AddTrailingBackslash(std::string& folder);

}  // namespace tilo
