// Locale, version, architecture, metrics, clocks and the command line.
#include <cstdlib>

#include "platform/win32/code_pages.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {

std::uint32_t Win32SystemQueries::UserDefaultLcid() { return ::GetUserDefaultLCID(); }

bool Win32SystemQueries::GetVersionEx(std::uint32_t structSize, OsVersionInfo& info) {
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = structSize;
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) return false;
    info.majorVersion = version.dwMajorVersion;
    info.minorVersion = version.dwMinorVersion;
    info.buildNumber = version.dwBuildNumber;
    info.platformId = version.dwPlatformId;
    info.csdVersion = version.szCSDVersion;
    info.suiteMask = version.wSuiteMask;
    info.productType = version.wProductType;
    return true;
}

std::uint16_t Win32SystemQueries::NativeProcessorArchitecture() {
    // GetNativeSystemInfo (Windows XP and later) tells a 32-bit process the machine's own architecture.
    using GetNativeSystemInfoFunction = void(WINAPI*)(LPSYSTEM_INFO);
    SYSTEM_INFO system;
    if (const auto getNative = KernelFunction<GetNativeSystemInfoFunction>("GetNativeSystemInfo"))
        getNative(&system);
    else
        ::GetSystemInfo(&system);
    return system.wProcessorArchitecture;
}

int Win32SystemQueries::SystemMetric(int index) {
    // Asked only of the old editions that have no better test; user32 is loaded for it then.
    static LazyFunction<decltype(&::GetSystemMetrics)> lookup{"user32.dll", "GetSystemMetrics"};
    const auto getMetrics = lookup.get();
    return getMetrics != nullptr ? getMetrics(index) : 0;
}

bool Win32SystemQueries::PerformanceCounter(std::uint64_t& value) {
    LARGE_INTEGER counter;
    if (!::QueryPerformanceCounter(&counter)) return false;
    value = static_cast<std::uint64_t>(counter.QuadPart);
    return true;
}

std::uint32_t Win32SystemQueries::TickCount() { return ::GetTickCount(); }

void Win32SystemQueries::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::string Win32SystemQueries::SystemDirectory() { return SystemFolder(); }

std::vector<std::string> Win32SystemQueries::CommandLineArguments() {
    // The C runtime's split of the command line; the program name comes first.
    return std::vector<std::string>(__argv + 1, __argv + (__argc > 1 ? __argc : 1));
}

LocalTime Win32SystemQueries::Now() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

std::uint32_t Win32SystemQueries::ProcessId() { return ::GetCurrentProcessId(); }

std::uint32_t Win32SystemQueries::AnsiCodePageOf(std::uint32_t localeId) {
    char number[8];  // a nul-terminated number when the call succeeds
    if (::GetLocaleInfoA(localeId, LOCALE_IDEFAULTANSICODEPAGE, number, sizeof number) == 0) return CP_ACP;
    // Windows writes decimal digits only, at most 7 here: read as strtoul would, without its import.
    std::uint32_t codePage = 0;
    for (const char* digit = number; *digit >= '0' && *digit <= '9'; ++digit)
        codePage = codePage * 10 + static_cast<std::uint32_t>(*digit - '0');
    return codePage;
}

std::string Win32SystemQueries::ToUtf8(const std::string& text, std::uint32_t codePage) {
    return Recode(text, codePage, CP_UTF8);
}

std::string Win32SystemQueries::ErrorText(std::uint32_t code) {
    char text[512];  // only the length the call reports is read
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                          text, sizeof text, nullptr);
    return std::string(text, length);
}

}  // namespace tilo::win32
