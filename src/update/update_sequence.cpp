#include "update/update_sequence.h"

#include <iterator>

#include "core/in_use_wait.h"
#include "core/windows_error.h"
#include "package/install_embedded_file.h"
#include "package/pending_replacements.h"
#include "update/host_discovery.h"
#include "update/host_process.h"
#include "update/host_start.h"
#include "update/installation_size.h"
#include "update/package_holders.h"
#include "update/self_check.h"

namespace tilo {
namespace {

using namespace std::string_view_literals;  // the language file's keys, their lengths known when compiled

constexpr std::uint32_t kQuestionStyle = 0x42024;  // MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST

class UpdateSequence {
public:
    UpdateSequence(Platform& platform, SharedState& state, LangUnit& lang, OwnedKernelHandle& hostMapping,
                   RunLog& log, WindowStation& station)
        : platform_(platform), state_(state), lang_(lang), hostMapping_(hostMapping), log_(log), station_(station) {}

    UpdateOutcome Run() {
        SetUp();
        if (!DiscoverHost(platform_, state_)) return UpdateOutcome::Refused;
        LogDiscovery();
        UseLastRunFolder();
        if (!HostIsInstalled()) return UpdateOutcome::Refused;
        if (!lang_.LoadLanguage()) return UpdateOutcome::Refused;
        std::string language =
            "Language file " + lang_.LanguageFiles()[static_cast<std::size_t>(lang_.LanguageIndex())];
        language += ", language id ";
        AppendDecimal(language, lang_.LanguageId());
        log_.Add(language);
        if (!state_.UserIsAdmin) {
            lang_.ShowLocalizedError(lang_.LookupTextBlock("noright"sv));
            return UpdateOutcome::Refused;
        }
        AskRunningHostToQuit();
        if (!OwnImageIsIntact()) return UpdateOutcome::SelfCheckFailed;
        const bool silentMode = state_.FirstSwitch == "modest";
        if (const auto stop = CheckInstalledCopy(silentMode)) return *stop;
        if (!silentMode && !AskToInstall()) return UpdateOutcome::Declined;
        LogWhetherHostQuit();
        const UpdateOutcome outcome = Install();
        LogSizeRecord(RecordInstallationSize(platform_, state_));
        const char* notStarted = "Tilo not started: no \"runapp\"";
        if (silentMode) {
            if (state_.SecondSwitch == "runapp") notStarted = nullptr;
        } else if (outcome != UpdateOutcome::Installed) {
            // After a failed write the error box was the last word: no "done", no offer to start.
            notStarted = "Tilo not started: the package was not written";
        } else {
            notStarted = AskToStartHost() ? nullptr : "Tilo not started: the answer was No";
        }
        if (notStarted)
            log_.Add(notStarted);
        else
            StartHostAgain();
        return outcome;
    }

private:
    void SetUp() {
        const auto dot = state_.PackageFileName.rfind('.');
        if (dot != std::string::npos)
            packageExtension_.assign(state_.PackageFileName.data() + dot, state_.PackageFileName.size() - dot);
        packageIs3bs_ = packageExtension_.find("3bs") != std::string::npos;
        AppendDecimal(state_.PackageVersionText, state_.PackageVersion);
        state_.HostName = "Tilo";
        state_.CaptionRussian = kCaptionRussian;
        state_.CaptionEnglish = kCaptionEnglish;
    }

    // The uninstall entry as an administrator finds it in regedit.
    void AppendEntryName(std::string& line) const {
        line += "HKEY_LOCAL_MACHINE\\";
        line += state_.UninstallEntryPath;
        if (state_.SharedRegistry->Access() & kKeyWow64_64Key) line += " (64-bit view)";
    }

    void LogDiscovery() {
        std::string line = "Host folder " + state_.HostFolder;
        if (state_.HostFolderFrom == HostFolderOrigin::UninstallEntry) {
            line += " from the uninstall entry ";
            AppendEntryName(line);
        } else if (state_.UninstallEntryPath.empty()) {
            line += " by default: no uninstall entry";
        } else {
            line += " by default: the uninstall entry ";
            AppendEntryName(line);
            line += " names no folder";
        }
        line += state_.UserIsAdmin ? "; administrator: yes" : "; administrator: no";
        log_.Add(line);
    }

    void LogSizeRecord(const SizeRecord& record) {
        std::string line = "Size record: ";
        switch (record.outcome) {
        case SizeRecord::Outcome::Written:
            line += "\"EstimatedSize\" ";
            AppendDigits(line, record.sizeKb, 10);
            line += " KiB written to ";
            AppendEntryName(line);
            break;
        case SizeRecord::Outcome::NoEntry:
            line += "no uninstall entry, no \"EstimatedSize\" written";
            break;
        case SizeRecord::Outcome::EntryGone:
            AppendEntryName(line);
            line += " no longer opens, no \"EstimatedSize\" written";
            break;
        case SizeRecord::Outcome::NoFolder:
            line += "the host folder is missing, no \"EstimatedSize\" written";
            break;
        }
        log_.Add(line);
    }

    // A folder remembered by the host replaces whatever discovery found.
    void UseLastRunFolder() {
        OpenSettingsKey(state_);
        KeyCloser closer(*state_.SharedRegistry);
        if (ReadIfPresent(*state_.SharedRegistry, "TheLastRunFolder", state_.HostFolder)) {
            AddTrailingBackslash(state_.HostFolder);
            state_.HostFolderFrom = HostFolderOrigin::LastRunFolder;
            std::string line = "Host folder " + state_.HostFolder;
            line += " from \"TheLastRunFolder\"";
            log_.Add(line);
        }
    }

    bool HostIsInstalled() {
        hostExe_ = state_.HostFolder + "tilo.exe";
        const std::string& host = hostExe_;
        if (platform_.files.FileExists(host)) return true;
        std::string line = "Tilo is not installed: ";
        if (platform_.files.DirectoryExists(state_.HostFolder)) {
            line += "no file ";
            line += host;
        } else {
            line += "the host folder ";
            line += state_.HostFolder;
            line += " does not exist";
        }
        log_.Add(line);
        ShowErrorBilingual(platform_, state_, "There's no Tilo installed.\r\nPlease install the program first.",
                           "Нет установленной программы \"Тило\"!\r\nПожалуйста, сначала установите её.");
        return false;
    }

    // Nothing waits for the host here; the open of the installed package and the write wait for it to let go.
    void AskRunningHostToQuit() {
        if (!HostIsRunning(platform_, hostMapping_)) {
            log_.Add("Tilo is not running");
            return;
        }
        const WindowHandle window = platform_.hostSignals.FindWindowByClass(hostWindowClass_);
        if (window) platform_.hostSignals.PostMessage(window, kWmQuit, 0, 0);
        log_.Add(window ? "Tilo is running: asked to quit" : "Tilo is running, but its window was not found");
        hostAskedToQuit_ = static_cast<bool>(window);
    }

    // Whether Tilo went: its window tells (its mapping cannot, as the updater itself keeps it open).
    void LogWhetherHostQuit() {
        if (!hostAskedToQuit_) return;
        log_.Add(platform_.hostSignals.FindWindowByClass(hostWindowClass_)
                     ? "Tilo's window is still there as the package write starts: the write waits for it"
                     : "Tilo has quit: its window is gone as the package write starts");
    }

    bool OwnImageIsIntact() {
        const SelfCheckResult result = CheckOwnImage(platform_);
        if (result == SelfCheckResult::Intact) {
            log_.Add("Self-check: the updater's file is intact");
            return true;
        }
        const bool unreadable = result == SelfCheckResult::Unreadable;
        log_.Add(unreadable ? "Self-check: the updater's file cannot be read"
                            : "Self-check: the updater's file was changed after the build");
        lang_.ShowLocalizedError(lang_.LookupTextBlock(unreadable ? "verificationfail"sv : "badinstaller"sv));
        return false;
    }

    // A stop when the installed copy stays locked or the user keeps a newer one; nothing to say otherwise. A silent
    // run asks nothing, yet the log says what it replaces: one look at the installed copy, no wait.
    std::optional<UpdateOutcome> CheckInstalledCopy(bool silent) {
        const std::string installed = InstalledPackage();
        if (installed.empty()) return std::nullopt;
        const std::uint32_t share = silent ? kFileShareRead | kFileShareWrite | kFileShareDelete : 0;
        OwnedFile file;
        for (int attempt = 1; attempt <= (silent ? 1 : kInUseAttempts) && !file; ++attempt) {
            file = OwnedFile(platform_.files,
                             platform_.files.Open(installed, kGenericRead, share, kOpenExisting, kFileAttributeNormal));
            if (!file && !silent) platform_.system.Sleep(kInUsePauseMs);
        }
        if (!file && silent) {
            std::string line = "The installed package's version cannot be read without waiting (";
            AppendWindowsError(line, platform_.system, platform_.files.LastError());
            line += "); carried version ";
            line += state_.PackageVersionText;
            log_.Add(line);
            return std::nullopt;
        }
        if (!file) {
            std::string line = "The installed package " + installed;
            line += " stayed in use; its version cannot be read";
            log_.Add(line);
            LogPackageHolders(platform_, installed, hostExe_, log_);
            std::vector<std::string> arguments;
            arguments.push_back(installed);
            lang_.ShowLocalizedError(lang_.FormatTextBlock("filecantopen"sv, arguments));
            return UpdateOutcome::PackageLocked;
        }
        const std::int32_t installedVersion = ReadInstalledVersion(file.get());
        if (silent) {
            if (installedVersion > state_.PackageVersion)
                log_.Add("Warning: the installed package is newer than the carried one and is replaced (modest asks "
                         "no question)");
            return std::nullopt;
        }
        file.reset();
        if (installedVersion > state_.PackageVersion) {
            const std::string caption = lang_.LookupText("soundquest"sv);
            std::vector<std::string> arguments;
            arguments.push_back(state_.PackageFileName);
            const std::string text = lang_.FormatTextBlock("olderfilever"sv, arguments);
            if (!Ask(text, caption)) return UpdateOutcome::Declined;
        }
        return std::nullopt;
    }

    // The installed package's path; empty, and said in the log, when there is none.
    std::string InstalledPackage() {
        std::string installed = state_.HostFolder + state_.PackageFileName;
        if (platform_.files.FileExists(installed)) return installed;
        std::string line = "No installed package " + installed;
        line += "; carried version ";
        line += state_.PackageVersionText;
        log_.Add(line);
        installed.clear();
        return installed;
    }

    // 4 bytes of magic, one more for the "3bs" kind, then the version byte (the version plus 32 for other
    // kinds); a file too short for it reads as version 0. The log gets both versions.
    std::int32_t ReadInstalledVersion(FileHandle file) {
        std::uint8_t header[6] = {};
        const std::uint32_t versionOffset = packageIs3bs_ ? 5 : 4;
        std::uint32_t have = 0;
        while (have <= versionOffset) {
            std::uint32_t done = 0;
            if (!platform_.files.Read(file, header + have, versionOffset + 1 - have, done) || done == 0) break;
            have += done;
        }
        std::int32_t version = have > versionOffset ? header[versionOffset] : 0;
        if (!packageIs3bs_) version -= 32;
        std::string line = "Installed package version ";
        AppendDecimal(line, version);
        line += ", carried version ";
        line += state_.PackageVersionText;
        log_.Add(line);
        return version;
    }

    bool AskToInstall() {
        const std::string caption = lang_.LookupText("soundquest"sv);
        const std::string updateCaption = lang_.LookupText("liveupdatecaption"sv);
        std::string package;
        AppendPackageWithVersion(package);
        std::vector<std::string> arguments;
        arguments.push_back(updateCaption);
        arguments.push_back(package);
        return Ask(lang_.FormatTextBlock("installask"sv, arguments), caption);
    }

    UpdateOutcome Install() {
        // The file name keeps only its stem from here on.
        const std::string& stem = state_.PackageFileName;
        if (const auto extension = stem.find(packageExtension_); extension != std::string::npos)
            state_.PackageFileName.resize(extension);
        std::string type;  // the extension without its dot
        if (!packageExtension_.empty()) type.assign(packageExtension_.data() + 1, packageExtension_.size() - 1);
        std::string target = state_.HostFolder + stem;
        target += '.';
        target += type;
        // Nobody answers a box in a silent run: a package that stays held is finished at the next restart.
        const WhenHeld whenHeld = state_.FirstSwitch == "modest" ? WhenHeld::KeepBeside : WhenHeld::GiveUp;
        // The first refusal tells an administrator why the run pauses (Tilo still closing, for one).
        const InstallResult result = InstallEmbeddedFile(
            platform_, state_, stem, type, target, whenHeld, [&](int attempt, std::uint32_t error) {
                if (attempt != 1) return;
                std::string line = "Package in use: " + target;
                line += ", Windows error ";
                AppendDigits(line, error, 10);
                // The bounds are fixed when compiled, so the line names them as text.
                static_assert(kInUseAttempts == 17 && kInUsePauseMs == 256, "the line names the wait's bounds");
                line += "; trying again, at most 17 attempts 256 ms apart";
                log_.Add(line);
            });
        LogInstallation(target, result);
        switch (result.outcome) {
        case InstallOutcome::Installed:
            CancelPendingReplacementsOf(target);
            return UpdateOutcome::Installed;
        case InstallOutcome::TargetLocked:
            LogPackageHolders(platform_, target, hostExe_, log_);
            if (result.besidePath.empty()) return UpdateOutcome::PackageLocked;
            return FinishAtRestart(result.besidePath, target);
        case InstallOutcome::Failed:
            break;
        }
        return UpdateOutcome::WriteFailed;
    }

    void LogInstallation(const std::string& target, const InstallResult& result) {
        std::string line;
        if (!result.pendingProblem.empty()) {
            line = "Temporary files beside ";
            line += target;
            line += " kept: ";
            line += result.pendingProblem;
            log_.Add(line);
        }
        const bool written = result.outcome == InstallOutcome::Installed;
        line = written ? "Package written: " : "Package not written: ";
        line += target;
        line += ", ";
        AppendDigits(line, result.bytes, 10);
        line += " bytes, ";
        AppendDecimal(line, result.attempts);
        line += result.attempts == 1 ? " attempt" : " attempts";
        if (!written) {
            line += ", ";
            AppendWindowsError(line, platform_.system, result.error);
            if (result.outcome == InstallOutcome::TargetLocked) line += "; the file stayed in use";
        }
        log_.Add(line);
    }

    // A restart must never put an older package over the one just installed.
    void CancelPendingReplacementsOf(const std::string& target) {
        const Cancellation cancellation = CancelPendingReplacements(platform_, target);
        if (cancellation.cancelled > 0) {
            std::string line = "Pending replacement of " + target;
            line += " cancelled (";
            AppendDecimal(line, cancellation.cancelled);
            line += "), its file deleted";
            log_.Add(line);
        }
        LogPendingProblem(target, cancellation.problem);
    }

    void LogPendingProblem(const std::string& target, const std::string& problem) {
        if (problem.empty()) return;
        std::string line = "Pending replacements of " + target;
        line += ": ";
        line += problem;
        log_.Add(line);
    }

    // The new package lies complete beside the held one: it replaces it at the next restart, or, where that
    // cannot be arranged safely, goes, and the run ends as a held package always did.
    UpdateOutcome FinishAtRestart(const std::string& beside, const std::string& target) {
        const RestartReplacement replacement = ReplaceAtRestart(platform_, beside, target);
        if (!replacement.scheduled) {
            std::string line = "No replacement at the next restart: " + replacement.problem;
            line += "; ";
            line += beside;
            if (platform_.files.Delete(beside)) {
                line += " deleted";
            } else {
                line += " not deleted, ";
                AppendWindowsError(line, platform_.system, platform_.files.LastError());
            }
            log_.Add(line);
            ShowInstallError(platform_, state_, target);
            return UpdateOutcome::PackageLocked;
        }
        std::string line = "Package written beside the held one: " + beside;
        line += " replaces ";
        line += target;
        line += " at the next restart; a restart completes the update";
        if (replacement.earlierCancelled > 0) {
            line += "; earlier replacements cancelled: ";
            AppendDecimal(line, replacement.earlierCancelled);
        }
        log_.Add(line);
        LogPendingProblem(target, replacement.problem);
        return UpdateOutcome::InstalledAtRestart;
    }

    // The mapping of the host that was asked to quit stays open until here, and not a moment longer: a host
    // that checks for it at start would take itself for a second copy and quit.
    void StartHostAgain() {
        hostMapping_.reset();
        StartHostAsUser(platform_, state_, station_, log_);
    }

    // "liveupdatecaption" is looked up twice on purpose: a key missing from the active file falls back
    // differently the first time, so the order of the lookups shows in the texts.
    bool AskToStartHost() {
        const std::string caption = lang_.LookupText("liveupdatecaption"sv);
        std::string value = lang_.LookupText("liveupdatecaption"sv);
        value += " (";
        AppendPackageWithVersion(value);
        value += ')';
        std::vector<std::string> arguments;
        arguments.push_back(value);
        std::string text = lang_.FormatText("installdone"sv, arguments);
        text += "\r\n\r\n";
        text += lang_.LookupText("asktorun"sv);
        return Ask(text, caption);
    }

    // The package's name in the user's language and its version, as the questions name it.
    void AppendPackageWithVersion(std::string& text) {
        text += lang_.LookupText(state_.PackageNameKey);
        text += ' ';
        text += state_.PackageVersionText;
    }

    bool Ask(const std::string& text, const std::string& caption) {
        const auto language = static_cast<std::uint16_t>(lang_.LanguageId() & 0xFFFF);
        return platform_.dialogs.MessageBoxExA(text, caption, kQuestionStyle, language) == kIdYes;
    }

    Platform& platform_;
    SharedState& state_;
    LangUnit& lang_;
    OwnedKernelHandle& hostMapping_;
    RunLog& log_;
    WindowStation& station_;
    std::string packageExtension_;
    std::string hostExe_;  // the host folder's tilo.exe, once the folder is settled
    const std::string hostWindowClass_ = "TTiloMainForm";  // asked for twice: whether Tilo runs, whether it went
    bool packageIs3bs_ = false;
    bool hostAskedToQuit_ = false;
};

}  // namespace

int ExitCodeOf(UpdateOutcome outcome) {
    switch (outcome) {
    case UpdateOutcome::Installed: return 0;
    case UpdateOutcome::InstalledAtRestart: return kExitRestartCompletes;
    case UpdateOutcome::Declined: return 1;
    case UpdateOutcome::Refused: return 2;
    case UpdateOutcome::SelfCheckFailed: return 3;
    case UpdateOutcome::PackageLocked: return 4;
    case UpdateOutcome::WriteFailed: return 5;
    }
    return kExitUnexpectedError;
}

namespace {

const char* MeaningOfExitCode(int code) {
    // The codes 0 to 5, in their order.
    static constexpr const char* kMeanings[] = {
        "the package was installed",
        "declined, nothing was written",
        "refused before installing, nothing was written",
        "the updater's own file is unreadable or changed, nothing was written",
        "the installed package stayed in use, the old file is unchanged",
        "the package could not be written, the old file is unchanged",
    };
    if (code >= 0 && code < static_cast<int>(std::size(kMeanings))) return kMeanings[code];
    if (code == kExitRestartCompletes) return "the package replaces the held one at the next restart";
    if (code == kExitUsage) return "the usage was shown, nothing was done";
    return "an unexpected error stopped the run";
}

}  // namespace

void LogExitCode(RunLog& log, int code) {
    std::string line = "Exit code ";
    AppendDecimal(line, code);
    line += ": ";
    line += MeaningOfExitCode(code);
    log.Add(line);
}

UpdateOutcome RunUpdate(Platform& platform, SharedState& state, LangUnit& lang, OwnedKernelHandle& hostMapping,
                        RunLog& log, WindowStation& station) {
    return UpdateSequence(platform, state, lang, hostMapping, log, station).Run();
}

}  // namespace tilo
