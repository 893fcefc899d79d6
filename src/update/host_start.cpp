#include "update/host_start.h"

#include "core/text.h"
#include "core/windows_error.h"
#include "update/host_process.h"

namespace tilo {
namespace {

constexpr char kInteractiveDesktop[] = "winsta0\\default";

HostStartWay StartInConsoleSession(Platform& platform, const std::string& host, const std::string& folder,
                                   RunLog& log) {
    const std::uint32_t session = platform.session.ActiveConsoleSessionId();
    if (session == kNoSession) {
        log.Add("Tilo not started: no session is attached to the console");
        return HostStartWay::NotStarted;
    }
    const std::uint32_t error = platform.session.StartAsSessionUser(session, host, "\"" + host + "\"", folder,
                                                                    kInteractiveDesktop, kSwShowNormal);
    if (error != 0) {
        log.Add("Tilo not started: no user of console session " + std::to_string(session) + " could start it (" +
                WindowsError(platform.system, error) + ")");
        return HostStartWay::NotStarted;
    }
    log.Add("Tilo started in console session " + std::to_string(session) + " as the user logged on there");
    return HostStartWay::InConsoleSession;
}

}  // namespace

HostStartWay StartHostAsUser(Platform& platform, const SharedState& state, WindowStation& station, RunLog& log) {
    const std::string host = state.HostFolder + state.HostName + ".exe";
    if (!station.IsVisible()) return StartInConsoleSession(platform, host, state.HostFolder, log);
    if (platform.session.TokenIsElevated()) {
        const std::int32_t result = platform.processes.ShellExecuteThroughShell(host, "", state.HostFolder,
                                                                                kSwShowNormal);
        if (result == 0) {
            log.Add("Tilo started through the desktop shell, as the desktop user: " + host);
            return HostStartWay::ThroughShell;
        }
        log.Add("The desktop shell cannot start Tilo (0x" + Digits(static_cast<std::uint32_t>(result), 16, 8) +
                "); starting it directly");
    }
    const std::intptr_t result = StartHost(platform, state);
    // ShellExecuteA reports success as a value above 32.
    if (result > 32) {
        log.Add("Tilo started directly: " + host);
        return HostStartWay::Directly;
    }
    log.Add("Tilo not started: ShellExecuteA failed with " + std::to_string(result));
    return HostStartWay::NotStarted;
}

}  // namespace tilo
