#include "driver/shared_state.h"

#include <algorithm>
#include <array>

#include "driver/errors.h"
#include "sysinfo/windows_edition.h"

namespace tilo {
namespace {

constexpr std::uint32_t kErrorBoxStyle = 0x200010;  // MB_ICONERROR | MB_SERVICE_NOTIFICATION
constexpr std::uint16_t kLanguageRussianNeutral = 25;

std::uint32_t RandomSeed(SystemQueries& system) {
    std::uint64_t counter = 0;
    if (system.PerformanceCounter(counter)) return static_cast<std::uint32_t>(counter);
    return system.TickCount();
}

}  // namespace

bool IsRussianLocale(std::uint32_t localeId) {
    static constexpr std::array<std::uint32_t, 7> kRussianSpeaking = {0x0402, 0x0419, 0x0422, 0x0423,
                                                                      0x043F, 0x0444, 0x0819};
    return std::find(kRussianSpeaking.begin(), kRussianSpeaking.end(), localeId) != kRussianSpeaking.end();
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void InitSharedState(Platform& platform, SharedState& state) {
    state.Random.Seed(RandomSeed(platform.system));
    state.UserLocaleId = platform.system.UserDefaultLcid();
    state.RussianLocale = IsRussianLocale(state.UserLocaleId);
    DescribeWindows(platform, state.Random, state.Is64BitWindows);
    state.SharedRegistry.emplace(platform.registry, state.Is64BitWindows ? kKeyAllAccess | kKeyWow64_64Key
                                                                         : kKeyAllAccess);
    const auto arguments = platform.system.CommandLineArguments();
    state.FirstSwitch = arguments.empty() ? std::string() : LowerAscii(arguments.front());
}

void ShowErrorBilingual(Platform& platform, const SharedState& state, const std::string& english,
                        const std::string& russian) {
    if (state.RussianLocale)
        platform.dialogs.MessageBoxExA(russian, state.CaptionRussian, kErrorBoxStyle, kLanguageRussianNeutral);
    else
        platform.dialogs.MessageBoxA(english, state.CaptionEnglish, kErrorBoxStyle);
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
