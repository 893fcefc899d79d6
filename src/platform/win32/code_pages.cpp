#include "platform/win32/code_pages.h"

namespace tilo::win32 {

// One result object on every path, built where it is returned.
std::wstring Widen(const std::string& text, UINT codePage) {
    const int length = static_cast<int>(text.size());
    const int wideLength = text.empty() ? 0 : ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength > 0 ? wideLength : 0), L'\0');
    if (wideLength > 0) ::MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
    const int length = static_cast<int>(text.size());
    const int narrowLength =
        text.empty() ? 0 : ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(narrowLength > 0 ? narrowLength : 0), '\0');
    if (narrowLength > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
    return narrow;
}

std::string Recode(const std::string& text, UINT from, UINT to) { return Narrow(Widen(text, from), to); }

}  // namespace tilo::win32
