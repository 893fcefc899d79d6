#include "core/window_station.h"

#include "core/text.h"
#include "core/windows_version.h"

namespace tilo {
namespace {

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
    log_.Add("Session " + (session == kNoSession ? std::string("unknown") : std::to_string(session)) +
             (desktop.empty() ? std::string(", started on the default desktop (none named)")
                              : ", started on desktop \"" + desktop + "\""));
    // Only WinSta0 can ever be shown to a user.
    const auto backslash = desktop.find('\\');
    if (backslash != std::string::npos && LowerAscii(desktop.substr(0, backslash)) != "winsta0")
        Settle(false, "the window station \"" + desktop.substr(0, backslash) + "\" is not the interactive one");
    // Before Windows Vista, session 0 is the console's own session.
    else if (session == 0 && MajorVersion(platform_.system) >= 6)
        Settle(false, "session 0 is never interactive");
    return visible_.value_or(true);
}

bool WindowStation::IsVisible() {
    if (!visible_) {
        std::uint32_t flags = 0;
        // A station that cannot be asked about counts as visible: boxes behave as they always did.
        if (!platform_.session.WindowStationFlags(flags))
            Settle(true, "its flags cannot be read");
        else
            Settle((flags & kWsfVisible) != 0, "UOI_FLAGS " + std::to_string(flags));
    }
    return *visible_;
}

void WindowStation::Settle(bool visible, const std::string& why) {
    visible_ = visible;
    if (visible) {
        log_.Add("Window station visible (" + why + ")");
        return;
    }
    log_.Add("Window station not visible (" + why + "): no box is shown, every question counts as No");
}

}  // namespace tilo
