// The process's session, window station and token, and starting a program as another session's user. user32,
// wtsapi32 and userenv are loaded only when a run needs them.
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

#include <sddl.h>

namespace tilo::win32 {

void TokenEnvironmentTraits::Close(Type block) {
    using DestroyEnvironmentBlockFunction = BOOL(WINAPI*)(LPVOID);
    static LazyFunction<DestroyEnvironmentBlockFunction> lookup{"userenv.dll", "DestroyEnvironmentBlock"};
    if (const auto destroy = lookup.get()) destroy(block);
}

std::uint32_t Win32Session::ProcessSessionId() {
    using ProcessIdToSessionIdFunction = BOOL(WINAPI*)(DWORD, DWORD*);
    const auto toSession = KernelFunction<ProcessIdToSessionIdFunction>("ProcessIdToSessionId");
    DWORD session = 0;
    if (toSession == nullptr || !toSession(::GetCurrentProcessId(), &session)) return kNoSession;
    return session;
}

std::string Win32Session::StartupDesktop() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoA(&startup);
    return startup.lpDesktop != nullptr ? startup.lpDesktop : "";
}

bool Win32Session::WindowStationFlags(std::uint32_t& flags) {
    using GetProcessWindowStationFunction = HWINSTA(WINAPI*)();
    using GetUserObjectInformationFunction = BOOL(WINAPI*)(HANDLE, int, PVOID, DWORD, LPDWORD);
    static LazyFunction<GetProcessWindowStationFunction> stationLookup{"user32.dll", "GetProcessWindowStation"};
    static LazyFunction<GetUserObjectInformationFunction> informationLookup{"user32.dll",
                                                                            "GetUserObjectInformationA"};
    const auto station = stationLookup.get();
    const auto information = informationLookup.get();
    if (station == nullptr || information == nullptr) return false;
    const HWINSTA current = station();  // not to be closed
    USEROBJECTFLAGS objectFlags;
    DWORD needed = 0;
    if (current == nullptr || !information(current, UOI_FLAGS, &objectFlags, sizeof objectFlags, &needed)) return false;
    flags = objectFlags.dwFlags;
    return true;
}

bool Win32Session::IsUserAnAdmin() {
    // What shell32's IsUserAnAdmin documents itself to be: the token is a member of the Administrators group.
    static LazyFunction<decltype(&::CreateWellKnownSid)> makeSidLookup{"advapi32.dll", "CreateWellKnownSid"};
    static LazyFunction<decltype(&::CheckTokenMembership)> isMemberLookup{"advapi32.dll", "CheckTokenMembership"};
    const auto makeSid = makeSidLookup.get();
    const auto isMember = isMemberLookup.get();
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL member = FALSE;
    return makeSid != nullptr && isMember != nullptr &&
           makeSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
           isMember(nullptr, administrators, &member) && member;
}

namespace {

// What GetCurrentProcess returns: the pseudo handle -1, which stands for the calling process.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(-1);

// GetTokenInformation on the process's own token, opened for the query and closed after it. Nothing here
// allocates or throws, so the token needs no cleanup for an exception.
bool QueryOwnToken(TOKEN_INFORMATION_CLASS kind, void* buffer, DWORD size) noexcept {
    static LazyFunction<decltype(&::OpenProcessToken)> openTokenLookup{"advapi32.dll", "OpenProcessToken"};
    static LazyFunction<decltype(&::GetTokenInformation)> tokenInformationLookup{"advapi32.dll",
                                                                                 "GetTokenInformation"};
    const auto openToken = openTokenLookup.get();
    const auto tokenInformation = tokenInformationLookup.get();
    UniqueHandle token;
    DWORD returned = 0;
    return openToken != nullptr && tokenInformation != nullptr &&
           openToken(kCurrentProcess, TOKEN_QUERY, token.put()) &&
           tokenInformation(token.get(), kind, buffer, size, &returned);
}

}  // namespace

bool Win32Session::TokenIsElevated() {
    TOKEN_ELEVATION elevation;
    return QueryOwnToken(TokenElevation, &elevation, sizeof elevation) && elevation.TokenIsElevated != 0;
}

std::string SidText(void* sid) {
    static LazyFunction<decltype(&::ConvertSidToStringSidA)> lookup{"advapi32.dll", "ConvertSidToStringSidA"};
    std::string result;  // one result on every path
    if (sid == nullptr) return result;
    const auto convert = lookup.get();
    LPSTR text = nullptr;
    if (convert != nullptr && convert(sid, &text)) {
        result = text;
        ::LocalFree(text);
    }
    return result;
}

std::string Win32Session::TokenUserSid() {
    // TOKEN_USER with the SID behind it: SECURITY_MAX_SID_SIZE is 68 bytes.
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    if (!QueryOwnToken(TokenUser, buffer, sizeof buffer)) return {};
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

std::uint32_t Win32Session::ActiveConsoleSessionId() {
    using WTSGetActiveConsoleSessionIdFunction = DWORD(WINAPI*)();
    const auto console = KernelFunction<WTSGetActiveConsoleSessionIdFunction>("WTSGetActiveConsoleSessionId");
    return console != nullptr ? console() : kNoSession;
}

namespace {

// The start itself, on texts that are ready: nothing here allocates or throws, so the handles need no cleanup
// for an exception.
std::uint32_t StartAsUser(std::uint32_t session, const char* application, char* commandLine, const char* directory,
                          const char* desktop, int show) noexcept {
    using WTSQueryUserTokenFunction = BOOL(WINAPI*)(ULONG, PHANDLE);
    using CreateEnvironmentBlockFunction = BOOL(WINAPI*)(LPVOID*, HANDLE, BOOL);
    static LazyFunction<WTSQueryUserTokenFunction> queryTokenLookup{"wtsapi32.dll", "WTSQueryUserToken"};
    static LazyFunction<CreateEnvironmentBlockFunction> makeEnvironmentLookup{"userenv.dll",
                                                                              "CreateEnvironmentBlock"};
    static LazyFunction<decltype(&::CreateProcessAsUserA)> startAsUserLookup{"advapi32.dll", "CreateProcessAsUserA"};
    // Each DLL is asked only once the one before it had its function.
    const auto queryToken = queryTokenLookup.get();
    const auto makeEnvironment = queryToken != nullptr ? makeEnvironmentLookup.get() : nullptr;
    const auto startAsUser = makeEnvironment != nullptr ? startAsUserLookup.get() : nullptr;
    if (startAsUser == nullptr) return ERROR_PROC_NOT_FOUND;

    UniqueHandle token;
    if (!queryToken(session, token.put())) return ::GetLastError();
    UniqueEnvironmentBlock environment;
    if (!makeEnvironment(environment.put(), token.get(), FALSE)) return ::GetLastError();

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = const_cast<char*>(desktop);  // LPSTR by the structure's age; Windows only reads it
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION started;
    if (!startAsUser(token.get(), application, commandLine, nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                     environment.get(), directory, &startup, &started))
        return ::GetLastError();
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return 0;
}

}  // namespace

std::uint32_t Win32Session::StartAsSessionUser(std::uint32_t session, const std::string& application,
                                               const std::string& commandLine, const std::string& directory,
                                               const std::string& desktop, int show) {
    // CreateProcessAsUserA may write into the command line, so it gets a copy of its own.
    std::string mutableCommandLine = commandLine;
    return StartAsUser(session, application.c_str(), mutableCommandLine.data(), directory.c_str(), desktop.c_str(),
                       show);
}

}  // namespace tilo::win32
