#include "sysinfo/windows_edition.h"

namespace tilo {

WindowsEdition DetectWindowsEdition(Platform&, PseudoRandom&) { return {}; }

std::string DescribeWindows(Platform& platform, PseudoRandom& random, bool& is64BitWindows) {
    const WindowsEdition edition = DetectWindowsEdition(platform, random);
    if (!edition.succeeded) return "unknown";
    is64BitWindows = false;
    return edition.description;
}

std::string RunConsoleCommand(Platform&, PseudoRandom&, const std::string&) { return {}; }

}  // namespace tilo
