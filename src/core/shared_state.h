#pragma once
// The process-wide record of the updater: names, folders, flags, the locale and the registry object.
#include <cstdint>
#include <optional>
#include <string>

#include "core/pseudo_random.h"
#include "core/registry_object.h"
#include "core/text.h"
#include "platform/platform.h"

namespace tilo {

inline constexpr char kWindowsCurrentVersionPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\";
inline constexpr char kMakerPath[] = "Software\\Vesk's\\";
// The captions of the hard-coded boxes; a language file replaces the Russian one with its "progname".
inline constexpr char kCaptionEnglish[] = "Tilo update";
// The style of every error box: it shows even on a desktop without the updater's window.
inline constexpr std::uint32_t kErrorBoxStyle = 0x200010;  // MB_ICONERROR | MB_SERVICE_NOTIFICATION
inline constexpr char kCaptionRussian[] = "Обновление программы \"Тило\"";

// Where HostFolder came from, for the run log.
enum class HostFolderOrigin { ProgramFilesDefault, UninstallEntry, LastRunFolder };

struct SharedState {
    std::string PackageNameKey;
    std::string PackageFileName;
    std::int32_t PackageVersion = 0;
    std::string PackageVersionText;
    std::string HostName;
    std::string CaptionRussian;
    std::string CaptionEnglish;
    std::string HostFolder;
    std::string UninstallKeyPath;
    // The host's uninstall entry that held "UninstallString": its path under HKEY_LOCAL_MACHINE, in the view of
    // SharedRegistry (the 32-bit twin through its WOW6432Node path). Empty: no entry, and no size record is written.
    std::string UninstallEntryPath;
    HostFolderOrigin HostFolderFrom = HostFolderOrigin::ProgramFilesDefault;
    bool UserIsAdmin = false;
    std::string FirstSwitch;
    std::string SecondSwitch;  // "runapp" after "modest"
    std::uint32_t UserLocaleId = 0;
    bool RussianLocale = false;
    bool Is64BitWindows = false;
    PseudoRandom Random;
    std::optional<RegistryObject> SharedRegistry;
};

// True for the Russian-speaking locale ids, compared whole.
bool IsRussianLocale(std::uint32_t localeId);

// A hard-coded box: Russian through MessageBoxExA with language 25 on Russian locales, else English.
void ShowBilingual(Platform& platform, const SharedState& state, const std::string& english,
                   const std::string& russian, std::uint32_t style);
// The same box where no record is at hand (the usage, a fault that escaped): the locale asked now, the
// hard-coded captions.
void ShowBilingualOnItsOwn(Platform& platform, const std::string& english, const std::string& russian,
                           std::uint32_t style);
// The hard-coded error box.
void ShowErrorBilingual(Platform& platform, const SharedState& state, const std::string& english,
                        const std::string& russian);

// Leaves HKCU\Software\Vesk's\<HostName> open (created if missing) in the shared registry; never reports.
void OpenSettingsKey(SharedState& state);

}  // namespace tilo
