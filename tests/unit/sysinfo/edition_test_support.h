#pragma once
// Setting up the fake Windows as a system of a given kind, for the edition tests.
#include <cstdint>
#include <string>

#include "fake/fake_windows.h"
#include "sysinfo/windows_edition.h"

namespace tilo::test {

inline const std::string kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline const std::string kProductOptionsKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
inline const std::string kHotfixKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
// The system's command interpreter as the fake's system folder gives it.
inline const std::string kSystemCmd = "C:\\Windows\\system32\\cmd.exe";

// The version queries answer as on such a system: both for `extended`, else only the plain one.
inline void ReportVersion(fake::FakeWindows& windows, std::uint32_t platform, std::uint32_t major,
                          std::uint32_t minor, std::uint32_t build, const std::string& csd, std::uint16_t suite,
                          std::uint8_t productType, bool extended = true) {
    const OsVersionInfo info{major, minor, build, platform, csd, suite, productType};
    windows.system.extendedVersion.reset();
    windows.system.plainVersion = info;
    if (extended) windows.system.extendedVersion = info;
}

// "ver" prints `banner`; without one, running any console command fails the test.
inline void PrintsBanner(fake::FakeWindows& windows, const char* banner) {
    if (banner)
        windows.processes.consoleOutput = banner;
    else
        windows.processes.forbidConsoleCommands = true;
}

inline void SetProductName(fake::FakeWindows& windows, const std::string& name) {
    windows.registry.SetString(kHkeyLocalMachine, kCurrentVersionKey, "ProductName", name);
}

inline WindowsEdition Detect(fake::FakeWindows& windows) { return DetectWindowsEdition(windows.platform); }

inline std::string Describe(fake::FakeWindows& windows, bool& is64BitWindows) {
    return DescribeWindows(windows.platform, is64BitWindows);
}

}  // namespace tilo::test
