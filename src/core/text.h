#pragma once
// Small text rules that every part of the updater shares.
#include <string>

namespace tilo {

// Lowers A to Z only; every other byte stays.
constexpr char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAscii(std::string text);

// Appends "\" unless the text is empty or already ends in one: a stored folder always ends in a backslash.
void AddTrailingBackslash(std::string& folder);

}  // namespace tilo
