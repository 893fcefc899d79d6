#include "update/start_up.h"

#include "sysinfo/windows_edition.h"
#include "update/command_line.h"

namespace tilo {
namespace {

std::uint32_t RandomSeed(SystemQueries& system) {
    std::uint64_t counter = 0;
    if (system.PerformanceCounter(counter)) return static_cast<std::uint32_t>(counter);
    return system.TickCount();
}

}  // namespace

std::string InitSharedState(Platform& platform, SharedState& state, const std::vector<std::string>& switches) {
    state.Random.Seed(RandomSeed(platform.system));
    state.UserLocaleId = platform.system.UserDefaultLcid();
    state.RussianLocale = IsRussianLocale(state.UserLocaleId);
    std::string windows = DescribeWindows(platform, state.Is64BitWindows);
    state.SharedRegistry.emplace(platform.registry, state.Is64BitWindows ? kKeyAllAccess | kKeyWow64_64Key
                                                                         : kKeyAllAccess);
    if (!switches.empty()) state.FirstSwitch = switches[0];
    if (switches.size() > 1) state.SecondSwitch = switches[1];
    LowerAsciiInPlace(state.FirstSwitch);
    LowerAsciiInPlace(state.SecondSwitch);
    return windows;
}

std::string InitSharedState(Platform& platform, SharedState& state) {
    return InitSharedState(platform, state, ParseCommandLine(platform.system.CommandLineArguments()).switches);
}

}  // namespace tilo
