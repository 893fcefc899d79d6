#include "core/shared_state.h"

#include "core/errors.h"

namespace tilo {
namespace {

constexpr std::uint16_t kLanguageRussianNeutral = 25;

}  // namespace

bool IsRussianLocale(std::uint32_t localeId) {
    switch (localeId) {
    case 0x0402: case 0x0419: case 0x0422: case 0x0423: case 0x043F: case 0x0444: case 0x0819: return true;
    }
    return false;
}

namespace {

// Russian through MessageBoxExA with language 25 where the locale is Russian, else English.
void ShowInLocaleLanguage(Platform& platform, bool russianLocale, const std::string& english,
                          const std::string& russian, const std::string& captionEnglish,
                          const std::string& captionRussian, std::uint32_t style) {
    if (russianLocale)
        platform.dialogs.MessageBoxExA(russian, captionRussian, style, kLanguageRussianNeutral);
    else
        platform.dialogs.MessageBoxA(english, captionEnglish, style);
}

}  // namespace

void ShowBilingual(Platform& platform, const SharedState& state, const std::string& english,
                   const std::string& russian, std::uint32_t style) {
    ShowInLocaleLanguage(platform, state.RussianLocale, english, russian, state.CaptionEnglish, state.CaptionRussian,
                         style);
}

void ShowBilingualOnItsOwn(Platform& platform, const std::string& english, const std::string& russian,
                           std::uint32_t style) {
    ShowInLocaleLanguage(platform, IsRussianLocale(platform.system.UserDefaultLcid()), english, russian,
                         kCaptionEnglish, kCaptionRussian, style);
}

void ShowErrorBilingual(Platform& platform, const SharedState& state, const std::string& english,
                        const std::string& russian) {
    ShowBilingual(platform, state, english, russian, kErrorBoxStyle);
}

void OpenSettingsKey(SharedState& state) {
    try {
        state.SharedRegistry->SetRoot(kHkeyCurrentUser);
        state.SharedRegistry->OpenKey(kMakerPath + state.HostName, true);
    } catch (const UpdaterError&) {
        // The callers' value tests simply find nothing.
    }
}

}  // namespace tilo
