#include "core/window_station.h"

#include <algorithm>

#include "core/text.h"
#include "core/windows_version.h"

namespace tilo {
namespace {

using namespace std::string_view_literals;

// The major version of Windows; 0 when neither version query answers.
std::uint32_t MajorVersion(SystemQueries& system) {
    OsVersionInfo version;
    bool extended = false;
    return QueryWindowsVersion(system, version, extended) ? version.majorVersion : 0;
}

}  // namespace

bool WindowStation::CheckAtStart() {
    const std::uint32_t session = platform_.session.ProcessSessionId();
    const std::string desktop = platform_.session.StartupDesktop();
    std::string line = "Session ";
    if (session == kNoSession)
        line += "unknown";
    else
        AppendDigits(line, session, 10);
    if (desktop.empty()) {
        line += ", started on the default desktop (none named)";
    } else {
        line += ", started on desktop \"";
        line += desktop;
        line += '"';
    }
    log_.Add(line);
    // Only WinSta0 can ever be shown to a user.
    const auto backslash = desktop.find('\\');
    const std::string station(desktop.data(), std::min(backslash, desktop.size()));
    if (backslash != std::string::npos && !EqualLowered(station, "winsta0"sv)) {
        line = "the window station \"";
        line += station;
        line += "\" is not the interactive one";
        Settle(false, line);
    } else if (session == 0 && MajorVersion(platform_.system) >= 6) {
        // Before Windows Vista, session 0 is the console's own session.
        Settle(false, "session 0 is never interactive"sv);
    }
    return visible_.value_or(true);
}

bool WindowStation::IsVisible() {
    if (!visible_) {
        std::uint32_t flags = 0;
        // A station that cannot be asked about counts as visible: boxes behave as they always did.
        if (!platform_.session.WindowStationFlags(flags))
            Settle(true, "its flags cannot be read"sv);
        else {
            std::string why = "UOI_FLAGS ";
            AppendDigits(why, flags, 10);
            Settle((flags & kWsfVisible) != 0, why);
        }
    }
    return *visible_;
}

void WindowStation::Settle(bool visible, std::string_view why) {
    visible_ = visible;
    std::string line = visible ? "Window station visible (" : "Window station not visible (";
    line += why;
    line += visible ? ")" : "): no box is shown, every question counts as No";
    log_.Add(line);
}

}  // namespace tilo
