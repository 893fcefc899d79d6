#include "update/host_start.h"

#include <optional>

#include "core/accounts.h"
#include "core/text.h"
#include "core/windows_error.h"

namespace tilo {
namespace {

constexpr char kInteractiveDesktop[] = "winsta0\\default";
// The shell answers within a second when it runs; a hung one must not hold up the end of the update.
constexpr std::uint32_t kShellWaitMs = 5000;

// The shell's result code as the log shows it after the text it belongs to: " (0x80004005)".
void AppendResult(std::string& line, std::int32_t result) {
    line += " (0x";
    AppendDigits(line, static_cast<std::uint32_t>(result), 16, 8);
    line += ')';
}

const char* StepName(ShellStep step) {
    switch (step) {
    case ShellStep::Apartment: return "COM cannot be used on this thread";
    case ShellStep::ShellWindows: return "the shell's list of windows cannot be reached";
    case ShellStep::DesktopWindow: return "the shell has no desktop window";
    case ShellStep::DesktopView: return "the desktop's view cannot be reached";
    case ShellStep::ShellDispatch: return "the shell's automation object cannot be reached";
    case ShellStep::Arguments: return "the call's texts cannot be made";
    case ShellStep::ShellExecute: return "the shell's ShellExecute failed";
    case ShellStep::Timeout: return "the shell did not answer";
    }
    return "unknown step";
}

// ShellExecuteA's own result codes, as its documentation names them; 2, 3, 5, 8 and 11 are the Windows errors of
// the same numbers.
void AppendShellExecuteError(std::string& line, SystemQueries& system, std::intptr_t result) {
    const char* meaning = nullptr;
    switch (result) {
    case 0: meaning = " (out of memory or resources)"; break;
    case 26: meaning = " (SE_ERR_SHARE: a sharing violation)"; break;
    case 27: meaning = " (SE_ERR_ASSOCINCOMPLETE)"; break;
    case 28: case 29: case 30: meaning = " (a DDE transaction failed)"; break;
    case 31: meaning = " (SE_ERR_NOASSOC: no program is associated)"; break;
    case 32: meaning = " (SE_ERR_DLLNOTFOUND)"; break;
    }
    if (!meaning) return AppendWindowsError(line, system, static_cast<std::uint32_t>(result));
    AppendDigits(line, static_cast<std::uint32_t>(result), 10);
    line += meaning;
}

// The program's path in quotes: its command line.
std::string QuotedPath(const std::string& path) {
    std::string quoted = "\"" + path;
    quoted += '"';
    return quoted;
}

// As the user logged on to `session`, on that user's desktop, or not at all.
HostStartWay StartAsUserOf(Platform& platform, std::uint32_t session, const char* whose, HostStartWay way,
                           const std::string& host, const std::string& folder, RunLog& log) {
    const std::uint32_t error =
        platform.session.StartAsSessionUser(session, host, QuotedPath(host), folder, kInteractiveDesktop,
                                            kSwShowNormal);
    std::string line = error != 0 ? "Tilo not started: no user of " : "Tilo started in ";
    line += whose;
    line += ' ';
    AppendDigits(line, session, 10);
    if (error != 0) {
        line += " could start it (";
        AppendWindowsError(line, platform.system, error);
        line += ')';
        way = HostStartWay::NotStarted;
    } else {
        line += " as the user logged on there";
    }
    log.Add(line);
    return way;
}

// ShellExecute, the desktop shell's and ShellExecuteA alike, may read %NAME% in a path as a variable (Wine's
// does): a folder named so, which some installers leave behind, would start another program. CreateProcess takes
// the path as it stands; run elevated, it gives Tilo the updater's token, as the start without a shell always did.
bool StartedByPathAsItStands(Platform& platform, const std::string& host, const std::string& folder, RunLog& log) {
    log.Add("The path of Tilo holds \"%\", which the shell's ways may read as a variable: starting it by "
            "CreateProcess, the path as it stands");
    platform.files.SetCurrentDirectory(folder);
    const ProcessHandle process = platform.processes.StartProcess(host, QuotedPath(host), 0,
                                                                  static_cast<std::uint16_t>(kSwShowNormal),
                                                                  PipeHandle{});
    if (!process) {
        std::string line = "Tilo not started: CreateProcess failed for ";
        line += host;
        log.Add(line);
        return false;
    }
    platform.processes.CloseProcess(process);
    return true;
}

// Where the updater is elevated, the desktop shell starts Tilo as the desktop user. The way it took, or nothing
// where Tilo is to be started directly after all.
std::optional<HostStartWay> StartThroughDesktopShell(Platform& platform, const std::string& host,
                                                     const std::string& folder, RunLog& log) {
    const ShellStartResult shell =
        platform.processes.ShellExecuteThroughShell(host, std::string(), folder, kSwShowNormal, kShellWaitMs);
    // S_FALSE too: the shell took the request, and a second start would open Tilo twice.
    if (shell.step == ShellStep::ShellExecute && shell.result >= 0) {
        std::string line = "Tilo started through the desktop shell, as the desktop user: " + host;
        AppendResult(line, shell.result);
        log.Add(line);
        return HostStartWay::ThroughShell;
    }
    if (shell.step == ShellStep::Timeout) {
        // The shell may still act on the request: starting Tilo another way could start it twice.
        static_assert(kShellWaitMs == 5000, "the line names the wait");
        log.Add("Tilo not started: the desktop shell did not answer within 5000 ms");
        return HostStartWay::NotStarted;
    }
    std::string line = "The desktop shell cannot start Tilo: ";
    line += StepName(shell.step);
    AppendResult(line, shell.result);
    line += "; starting it directly";
    log.Add(line);
    return std::nullopt;
}

bool StartedByShellExecute(Platform& platform, const std::string& host, const std::string& folder, RunLog& log) {
    platform.files.SetCurrentDirectory(folder);
    const std::string none;  // no parameters, and no folder: the current one is set
    const std::intptr_t result = platform.processes.ShellExecute("open", host, none, none, kSwShowNormal);
    // ShellExecuteA reports success as a value above 32.
    if (result > 32) return true;
    std::string line = "Tilo not started: ShellExecuteA failed with ";
    AppendShellExecuteError(line, platform.system, result);
    log.Add(line);
    return false;
}

// By the path as it stands where it holds "%"; else through the shell where the updater is elevated, and
// directly where that did not do.
HostStartWay StartAsDesktopUser(Platform& platform, const std::string& host, const std::string& folder, RunLog& log) {
    if (host.find('%') != std::string::npos) {
        if (!StartedByPathAsItStands(platform, host, folder, log)) return HostStartWay::NotStarted;
    } else {
        if (platform.session.TokenIsElevated())
            if (const auto way = StartThroughDesktopShell(platform, host, folder, log)) return *way;
        if (!StartedByShellExecute(platform, host, folder, log)) return HostStartWay::NotStarted;
    }
    std::string line = "Tilo started directly: " + host;
    log.Add(line);
    return HostStartWay::Directly;
}

}  // namespace

HostStartWay StartHostAsUser(Platform& platform, const SharedState& state, WindowStation& station, RunLog& log) {
    std::string host = state.HostFolder + state.HostName;
    host += ".exe";
    // Where nobody sees this session, as the console's user; with a service account's token, as the user of the
    // updater's own session (that token on a user's desktop is a way into the account); else as the desktop user.
    std::uint32_t session = kNoSession;
    const char* whose = "session";
    HostStartWay way = HostStartWay::InOwnSession;
    const char* noSession = "Tilo not started: the updater's session is unknown";
    if (!station.IsVisible()) {
        log.WriteToDefaultFile();  // nobody sees this session: the log is what an administrator reads
        session = platform.session.ActiveConsoleSessionId();
        whose = "console session";
        way = HostStartWay::InConsoleSession;
        noSession = "Tilo not started: no session is attached to the console";
    } else if (const std::string account = platform.session.TokenUserSid(); IsServiceAccount(account)) {
        std::string line = "The updater runs as " + account;
        line += ": Tilo is started only as the user of its session";
        log.Add(line);
        session = platform.session.ProcessSessionId();
    } else {
        return StartAsDesktopUser(platform, host, state.HostFolder, log);
    }
    if (session == kNoSession) {
        log.Add(noSession);
        return HostStartWay::NotStarted;
    }
    return StartAsUserOf(platform, session, whose, way, host, state.HostFolder, log);
}

}  // namespace tilo
