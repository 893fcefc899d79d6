#pragma once
// Locale, version, architecture, metrics, clocks and the command line.
#include <cstdint>
#include <string>
#include <vector>

namespace tilo {

// The fields of OSVERSIONINFOEXA that the updater reads.
struct OsVersionInfo {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    std::string csdVersion;  // szCSDVersion up to its NUL
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 0;
};

// The fields of SYSTEMTIME.
struct LocalTime {
    std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

inline constexpr std::uint32_t kCpAcp = 0;

inline constexpr std::uint32_t kOsVersionInfoExSize = 156;
inline constexpr std::uint32_t kOsVersionInfoSize = 148;

class SystemQueries {
public:
    // GetUserDefaultLCID.
    virtual std::uint32_t UserDefaultLcid() = 0;
    // GetVersionExA on a zero-filled OSVERSIONINFOEXA whose dwOSVersionInfoSize is `structSize`.
    virtual bool GetVersionEx(std::uint32_t structSize, OsVersionInfo& info) = 0;
    // wProcessorArchitecture of GetNativeSystemInfo where kernel32 has it, else of GetSystemInfo.
    virtual std::uint16_t NativeProcessorArchitecture() = 0;
    // GetSystemMetrics.
    virtual int SystemMetric(int index) = 0;
    // QueryPerformanceCounter; false when there is none.
    virtual bool PerformanceCounter(std::uint64_t& value) = 0;
    // GetTickCount.
    virtual std::uint32_t TickCount() = 0;
    // Sleep.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // GetSystemDirectoryA; empty when it fails.
    virtual std::string SystemDirectory() = 0;
    // The command-line arguments after the program name, as the C runtime splits them.
    virtual std::vector<std::string> CommandLineArguments() = 0;
    // GetLocalTime.
    virtual LocalTime Now() = 0;
    // GetCurrentProcessId.
    virtual std::uint32_t ProcessId() = 0;
    // GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE) as a number; 0 (CP_ACP) when Windows has none.
    virtual std::uint32_t AnsiCodePageOf(std::uint32_t localeId) = 0;
    // MultiByteToWideChar(codePage) then WideCharToMultiByte(CP_UTF8); empty when the text does not convert.
    virtual std::string ToUtf8(const std::string& text, std::uint32_t codePage) = 0;
    // FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, code, language 0), as Windows
    // wrote it (line end included); empty when Windows has no text for the code.
    virtual std::string ErrorText(std::uint32_t code) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~SystemQueries() = default;
};

}  // namespace tilo
