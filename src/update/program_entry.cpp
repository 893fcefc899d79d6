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
#include "update/own_version.h"
#include "update/start_up.h"
#include "update/update_sequence.h"

namespace tilo {
namespace {

// The run's first lines: who runs, how it was called, on which Windows, and where its log goes.
void StartLog(Platform& platform, RunLog& log, WindowStation& station, const std::string& windows) {
    const auto arguments = platform.system.CommandLineArguments();
    const CommandLine commandLine = ParseCommandLine(arguments);
    log.Add("tilo-update.exe " + OwnVersion(platform.image) + ", command line: " + QuotedArguments(arguments));
    log.Add("Windows: " + windows + "; token elevated: " + (platform.session.TokenIsElevated() ? "yes" : "no"));
    for (const std::string& option : commandLine.unknownOptions) log.Add("Unknown option ignored: " + option);
    if (commandLine.logPath) {
        const std::string path =
            commandLine.logPath->empty() ? DefaultLogPath(platform.processes) : *commandLine.logPath;
        // A refused file is explained by the log itself.
        if (!log.WriteTo(path) && log.Choice().refusal == LogFileRefusal::None)
            log.Add("The log file \"" + path + "\" cannot be written (Windows error " +
                    std::to_string(log.Choice().error) + ")");
    }
    station.CheckAtStart();
}

int RunLogged(Platform& platform, RunLog& log, WindowStation& station) {
    SharedState state;
    const std::string windows = InitSharedState(platform, state);
    StartLog(platform, log, station, windows);
    state.PackageNameKey = "diduvud";
    state.PackageFileName = "mavu.3bs";
    state.PackageVersion = 1;
    LangUnit lang(platform, state);
    OwnedKernelHandle hostMapping;
    // Errors that no step of the update handles end here: one clear box, never a crash dialog.
    std::string english, russian;
    try {
        return ExitCodeOf(RunUpdate(platform, state, lang, hostMapping, log, station));
    } catch (const UpdaterError& error) {
        english = error.English();
        russian = error.Russian();
    } catch (const std::bad_alloc&) {
        english = "There is not enough memory to go on.";
        russian = "Недостаточно памяти.";
    } catch (const std::exception&) {
        english = "An unexpected error occurred.";
        russian = "Произошла непредвиденная ошибка.";
    }
    state.SharedRegistry->CloseKey();
    ShowErrorBilingual(platform, state, english + "\r\nThe update has stopped.",
                       russian + "\r\nОбновление остановлено.");
    return kExitUnexpectedError;
}

}  // namespace

int RunProgramEntry(Platform& platform) {
    RunLog log(platform);
    WindowStation station(platform, log);
    // Every box of the run goes through the log, and is kept from a window station that nobody sees.
    LoggedDialogs dialogs(platform.dialogs, platform.system, station, log);
    Platform logged{platform.registry, platform.files, dialogs,          platform.processes, platform.hostSignals,
                    platform.system,   platform.image, platform.digests, platform.session};
    const int code = RunLogged(logged, log, station);
    log.Add("Exit code " + std::to_string(code) + ": " + MeaningOfExitCode(code));
    return code;
}

}  // namespace tilo
