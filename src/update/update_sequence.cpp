#include "update/update_sequence.h"

#include "package/install_embedded_file.h"
#include "update/host_discovery.h"
#include "update/host_process.h"
#include "update/installation_size.h"
#include "update/self_check.h"

namespace tilo {
namespace {

constexpr std::uint32_t kQuestionStyle = 0x42024;  // MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST
constexpr std::uint32_t kPackageOpenAttempts = 17;
constexpr std::uint32_t kPackageOpenPauseMs = 256;

class UpdateSequence {
public:
    UpdateSequence(Platform& platform, SharedState& state, LangUnit& lang, OwnedKernelHandle& hostMapping)
        : platform_(platform), state_(state), lang_(lang), hostMapping_(hostMapping) {}

    UpdateOutcome Run() {
        SetUp();
        if (!DiscoverHost(platform_, state_)) return UpdateOutcome::Refused;
        UseLastRunFolder();
        if (!HostIsInstalled()) return UpdateOutcome::Refused;
        if (!lang_.LoadLanguage()) return UpdateOutcome::Refused;
        if (!state_.UserIsAdmin) {
            lang_.ShowLocalizedError(lang_.LookupTextBlock("noright"));
            return UpdateOutcome::Refused;
        }
        AskRunningHostToQuit();
        if (!OwnImageIsIntact()) return UpdateOutcome::SelfCheckFailed;
        const bool silentMode = state_.FirstSwitch == "modest";
        if (!silentMode) {
            if (const auto stop = CompareWithInstalledCopy()) return *stop;
            if (!AskToInstall()) return UpdateOutcome::Declined;
        }
        const UpdateOutcome outcome = Install();
        RecordInstallationSize(platform_, state_);
        if (silentMode) {
            const auto arguments = platform_.system.CommandLineArguments();
            if (arguments.size() >= 2 && LowerAscii(arguments[1]) == "runapp") StartHostAgain();
        } else if (outcome == UpdateOutcome::Installed && AskToStartHost()) {
            // After a failed write the error box was the last word: no "done", no offer to start.
            StartHostAgain();
        }
        return outcome;
    }

private:
    void SetUp() {
        const auto dot = state_.PackageFileName.rfind('.');
        packageExtension_ = dot == std::string::npos ? std::string() : state_.PackageFileName.substr(dot);
        packageIs3bs_ = packageExtension_.find("3bs") != std::string::npos;
        state_.PackageVersionText = std::to_string(state_.PackageVersion);
        state_.HostName = "Tilo";
        state_.CaptionRussian = "Обновление программы \"Тило\"";
        state_.CaptionEnglish = "Tilo update";
    }

    // A folder remembered by the host replaces whatever discovery found.
    void UseLastRunFolder() {
        OpenSettingsKey(state_);
        KeyCloser closer(*state_.SharedRegistry);
        if (state_.SharedRegistry->ValueExists("TheLastRunFolder")) {
            state_.HostFolder = state_.SharedRegistry->ReadString("TheLastRunFolder");
            AddTrailingBackslash(state_.HostFolder);
            state_.HostFolderFrom = HostFolderOrigin::LastRunFolder;
        }
    }

    bool HostIsInstalled() {
        if (platform_.files.FileExists(state_.HostFolder + "tilo.exe")) return true;
        ShowErrorBilingual(platform_, state_, "There's no Tilo installed.\r\nPlease install the program first.",
                           "Нет установленной программы \"Тило\"!\r\nПожалуйста, сначала установите её.");
        return false;
    }

    // Nothing waits for the host here; the open of the installed package and the write wait for it to let go.
    void AskRunningHostToQuit() {
        if (!HostIsRunning(platform_, hostMapping_)) return;
        if (const WindowHandle window = platform_.hostSignals.FindWindowByClass("TTiloMainForm"))
            platform_.hostSignals.PostMessage(window, kWmQuit, 0, 0);
    }

    bool OwnImageIsIntact() {
        switch (CheckOwnImage(platform_)) {
        case SelfCheckResult::Intact:
            return true;
        case SelfCheckResult::Unreadable:
            lang_.ShowLocalizedError(lang_.LookupTextBlock("verificationfail"));
            return false;
        case SelfCheckResult::Failed:
            break;
        }
        lang_.ShowLocalizedError(lang_.LookupTextBlock("badinstaller"));
        return false;
    }

    // A stop when the installed copy stays locked or the user keeps a newer one; nothing to say otherwise.
    std::optional<UpdateOutcome> CompareWithInstalledCopy() {
        const std::string installed = state_.HostFolder + state_.PackageFileName;
        if (!platform_.files.FileExists(installed)) return std::nullopt;
        OwnedFile file;
        for (std::uint32_t attempt = 1; attempt <= kPackageOpenAttempts && !file; ++attempt) {
            file = OwnedFile(platform_.files, platform_.files.Open(installed, kGenericRead, 0, kOpenExisting,
                                                                   kFileAttributeNormal));
            if (!file) platform_.system.Sleep(kPackageOpenPauseMs);
        }
        if (!file) {
            lang_.ShowLocalizedError(lang_.FormatTextBlock("filecantopen", {installed}));
            return UpdateOutcome::PackageLocked;
        }
        const std::int32_t installedVersion = ReadInstalledVersion(file.get());
        file.reset();
        if (installedVersion > state_.PackageVersion) {
            const std::string caption = lang_.LookupText("soundquest");
            const std::string text = lang_.FormatTextBlock("olderfilever", {state_.PackageFileName});
            if (!Ask(text, caption)) return UpdateOutcome::Declined;
        }
        return std::nullopt;
    }

    // 4 bytes of magic, one more for the "3bs" kind, then the version byte (the version plus 32 for other
    // kinds); a file too short for it reads as version 0.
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
        return version;
    }

    bool AskToInstall() {
        const std::string caption = lang_.LookupText("soundquest");
        const std::string updateCaption = lang_.LookupText("liveupdatecaption");
        const std::string packageName = lang_.LookupText(state_.PackageNameKey);
        const std::string text =
            lang_.FormatTextBlock("installask", {updateCaption, packageName + " " + state_.PackageVersionText});
        return Ask(text, caption);
    }

    UpdateOutcome Install() {
        const std::string stem = state_.PackageFileName.substr(0, state_.PackageFileName.find(packageExtension_));
        state_.PackageFileName = stem;
        const std::string type = packageExtension_.empty() ? std::string() : packageExtension_.substr(1);
        switch (InstallEmbeddedFile(platform_, state_, stem, type, state_.HostFolder + stem + "." + type).outcome) {
        case InstallOutcome::Installed:
            return UpdateOutcome::Installed;
        case InstallOutcome::TargetLocked:
            return UpdateOutcome::PackageLocked;
        case InstallOutcome::Failed:
            break;
        }
        return UpdateOutcome::WriteFailed;
    }

    // The mapping of the host that was asked to quit stays open until here, and not a moment longer: a host
    // that checks for it at start would take itself for a second copy and quit.
    void StartHostAgain() {
        hostMapping_.reset();
        StartHost(platform_, state_);
    }

    // "liveupdatecaption" is looked up twice on purpose: a key missing from the active file falls back
    // differently the first time, so the order of the lookups shows in the texts.
    bool AskToStartHost() {
        const std::string caption = lang_.LookupText("liveupdatecaption");
        const std::string updateCaption = lang_.LookupText("liveupdatecaption");
        const std::string packageName = lang_.LookupText(state_.PackageNameKey);
        const std::string done =
            lang_.FormatText("installdone", {updateCaption + " (" + packageName + " " + state_.PackageVersionText + ")"});
        return Ask(done + "\r\n\r\n" + lang_.LookupText("asktorun"), caption);
    }

    bool Ask(const std::string& text, const std::string& caption) {
        const auto language = static_cast<std::uint16_t>(lang_.LanguageId() & 0xFFFF);
        return platform_.dialogs.MessageBoxExA(text, caption, kQuestionStyle, language) == kIdYes;
    }

    Platform& platform_;
    SharedState& state_;
    LangUnit& lang_;
    OwnedKernelHandle& hostMapping_;
    std::string packageExtension_;
    bool packageIs3bs_ = false;
};

}  // namespace

int ExitCodeOf(UpdateOutcome outcome) {
    switch (outcome) {
    case UpdateOutcome::Installed: return 0;
    case UpdateOutcome::Declined: return 1;
    case UpdateOutcome::Refused: return 2;
    case UpdateOutcome::SelfCheckFailed: return 3;
    case UpdateOutcome::PackageLocked: return 4;
    case UpdateOutcome::WriteFailed: return 5;
    }
    return kExitUnexpectedError;
}

UpdateOutcome RunUpdate(Platform& platform, SharedState& state, LangUnit& lang, OwnedKernelHandle& hostMapping) {
    return UpdateSequence(platform, state, lang, hostMapping).Run();
}

}  // namespace tilo
