#include "core/shared_state.h"

#include <algorithm>
#include <array>

#include "core/errors.h"

namespace tilo {
namespace {

constexpr std::uint16_t kLanguageRussianNeutral = 25;

}  // namespace

bool IsRussianLocale(std::uint32_t localeId) {
    static constexpr std::array<std::uint32_t, 7> kRussianSpeaking = {0x0402, 0x0419, 0x0422, 0x0423,
                                                                      0x043F, 0x0444, 0x0819};
    return std::find(kRussianSpeaking.begin(), kRussianSpeaking.end(), localeId) != kRussianSpeaking.end();
}

void ShowBilingual(Platform& platform, const SharedState& state, const std::string& english,
                   const std::string& russian, std::uint32_t style) {
    if (state.RussianLocale)
        platform.dialogs.MessageBoxExA(russian, state.CaptionRussian, style, kLanguageRussianNeutral);
    else
        platform.dialogs.MessageBoxA(english, state.CaptionEnglish, style);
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
