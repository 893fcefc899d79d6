#pragma once
// A one-line English description of the running Windows, and the 64-bit flag derived from it.
#include <string>

#include "platform/platform.h"

namespace tilo {

struct WindowsEdition {
    bool succeeded = false;
    std::string description;
    std::string servicePack;
};

// The description and the service-pack text of the running Windows. Fails when neither version query
// answers or the platform is neither the 9x nor the NT line.
WindowsEdition DetectWindowsEdition(Platform& platform);

// The description, or "unknown"; sets `is64BitWindows` only when the edition was detected.
std::string DescribeWindows(Platform& platform, bool& is64BitWindows);

// Runs `command` through the system folder's cmd.exe in a hidden console and returns its standard output, each
// line followed by CR LF, in the ANSI code page. Empty when the system folder is unknown, when no pipe can be
// made, or when the command does not end within 5 seconds (it is then ended).
std::string RunConsoleCommand(Platform& platform, const char* command);

}  // namespace tilo
