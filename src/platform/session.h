#pragma once
// Where the process runs and as whom: its session, its window station, its token, and starting a program for
// the user of another session.
#include <cstdint>
#include <string>

namespace tilo {

inline constexpr std::uint32_t kNoSession = 0xFFFFFFFFu;
inline constexpr std::uint32_t kWsfVisible = 0x0001u;

class Session {
public:
    // ProcessIdToSessionId(GetCurrentProcessId()); kNoSession when Windows cannot tell.
    virtual std::uint32_t ProcessSessionId() = 0;
    // lpDesktop of GetStartupInfoA: "station\desktop" as the starter named it; empty when it named none.
    virtual std::string StartupDesktop() = 0;
    // dwFlags of GetUserObjectInformationA(GetProcessWindowStation(), UOI_FLAGS) (user32); false when unknown.
    virtual bool WindowStationFlags(std::uint32_t& flags) = 0;
    // Whether the user is an administrator, as IsUserAnAdmin means it: CheckTokenMembership of the process's
    // token in the Administrators group (CreateWellKnownSid).
    virtual bool IsUserAnAdmin() = 0;
    // GetTokenInformation(TokenElevation) of the process's token; false also where Windows has no elevation.
    virtual bool TokenIsElevated() = 0;
    // GetTokenInformation(TokenUser) of the process's token as "S-1-5-..."; empty when Windows cannot tell.
    virtual std::string TokenUserSid() = 0;
    // WTSGetActiveConsoleSessionId; kNoSession when no session is attached to the console.
    virtual std::uint32_t ActiveConsoleSessionId() = 0;
    // WTSQueryUserToken(session), CreateEnvironmentBlock for that token, then CreateProcessAsUserA(application,
    // commandLine, ..., CREATE_UNICODE_ENVIRONMENT, environment, directory, STARTUPINFO with lpDesktop `desktop`,
    // STARTF_USESHOWWINDOW and `show`). 0 when it started, else the Windows error of the call that failed.
    virtual std::uint32_t StartAsSessionUser(std::uint32_t session, const std::string& application,
                                             const std::string& commandLine, const std::string& directory,
                                             const std::string& desktop, int show) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~Session() = default;
};

}  // namespace tilo
