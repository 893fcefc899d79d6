#pragma once
// Text between code pages, through UTF-16: the one conversion that the OEM banner, the log's UTF-8 and the
// shell's wide strings all use.
#include <string>
#include <string_view>

#include "platform/win32/windows_api.h"

namespace tilo::win32 {

// MultiByteToWideChar; empty when the text does not convert.
std::wstring Widen(const std::string& text, UINT codePage);
// WideCharToMultiByte; empty when the text does not convert.
std::string Narrow(std::wstring_view text, UINT codePage);
// The text from one code page in another; empty when it does not convert.
std::string Recode(const std::string& text, UINT from, UINT to);

}  // namespace tilo::win32
