#include "update/start_up.h"

#include "sysinfo/windows_edition.h"

namespace tilo {
namespace {

std::uint32_t RandomSeed(SystemQueries& system) {
    std::uint64_t counter = 0;
    if (system.PerformanceCounter(counter)) return static_cast<std::uint32_t>(counter);
    return system.TickCount();
}

}  // namespace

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

}  // namespace tilo
