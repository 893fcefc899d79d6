#include "update/program_entry.h"

#include <new>
#include <string>

#include "core/errors.h"
#include "core/logged_dialogs.h"
#include "core/run_log.h"
#include "core/shared_state.h"
#include "core/window_station.h"
#include "lang/lang_unit.h"
#include "update/command_line.h"
#include "update/escaped_fault.h"
#include "update/log_choice.h"
#include "update/own_version.h"
#include "update/start_up.h"
#include "update/update_sequence.h"
#include "update/usage.h"

namespace tilo {
namespace {

// One line that says how the run was asked to go.
std::string RunSummary(const SharedState& state, const CommandLine& commandLine, const RunLog& log) {
    std::string summary = "Mode: ";
    if (state.FirstSwitch != "modest")
        summary += "interactive (asks before it installs)";
    else
        summary += state.SecondSwitch == "runapp" ? "silent (modest), then Tilo is started (runapp)"
                                                  : "silent (modest), Tilo is not started";
    summary += commandLine.quiet ? "; boxes: none (/quiet)" : "; boxes: shown";
    summary += "; log file: ";
    if (!log.FileChosen())
        summary += "none asked for";
    else if (log.Path().empty())
        summary += "none written";
    else
        summary += log.Path();
    return summary;
}

int RunLogged(Platform& platform, RunLog& log, WindowStation& station, const CommandLine& commandLine) {
    SharedState state;
    // The run's first lines after the command line: on which Windows, how the run goes, where its log goes.
    std::string windows = "Windows: " + InitSharedState(platform, state, commandLine.switches);
    windows += platform.session.TokenIsElevated() ? "; token elevated: yes" : "; token elevated: no";
    log.Add(windows);
    ChooseLogFile(platform, log, commandLine);
    log.Add(RunSummary(state, commandLine, log));
    if (!station.CheckAtStart()) log.WriteToDefaultFile();
    state.PackageNameKey = "diduvud";
    state.PackageFileName = "mavu.3bs";
    state.PackageVersion = 1;
    LangUnit lang(platform, state);
    OwnedKernelHandle hostMapping;
    // Errors that no step of the update handles end here: one clear box, never a crash dialog.
    std::string english, russian, detail;
    try {
        return ExitCodeOf(RunUpdate(platform, state, lang, hostMapping, log, station));
    } catch (const UpdaterError& error) {
        english = error.English();
        russian = error.Russian();
        if (!error.Detail().empty()) {
            detail = " (";
            detail += error.Detail();
            detail += ')';
        }
    } catch (const std::bad_alloc&) {
        english = "There is not enough memory to go on.";
        russian = "Недостаточно памяти.";
    } catch (const std::exception&) {
        english = "An unexpected error occurred.";
        russian = "Произошла непредвиденная ошибка.";
    }
    std::string line = "Stopped by an unexpected error: " + english;
    line += detail;
    log.Add(line);
    state.SharedRegistry->CloseKey();
    english += "\r\nThe update has stopped.";
    russian += "\r\nОбновление остановлено.";
    ShowErrorBilingual(platform, state, english, russian);
    return kExitUnexpectedError;
}

}  // namespace

int RunProgramEntry(Platform& platform) {
    RunLog log(platform);
    const auto arguments = platform.system.CommandLineArguments();
    const CommandLine commandLine = ParseCommandLine(arguments);
    std::string first = "tilo-update.exe " + OwnVersion(platform.image);
    first += ", command line: ";
    first += QuotedArguments(arguments);
    log.Add(first);
    WindowStation station(platform, log);
    // Every box of the run goes through the log, and is kept from a window station that nobody sees.
    LoggedDialogs dialogs(platform.dialogs, platform.system, station, log, commandLine.quiet);
    Platform logged{platform.registry, platform.files, dialogs,          platform.processes, platform.hostSignals,
                    platform.system,   platform.image, platform.digests, platform.session};
    // From here on a fault that escapes every handler ends as every other fault does.
    const EscapedFaultEnd lastResort(logged, log);
    int code = 0;
    if (commandLine.ShowsUsage()) {
        ChooseLogFile(platform, log, commandLine);
        if (!station.CheckAtStart()) log.WriteToDefaultFile();
        code = ShowUsage(logged, commandLine, log);
    } else {
        code = RunLogged(logged, log, station, commandLine);
    }
    LogExitCode(log, code);
    return code;
}

}  // namespace tilo
