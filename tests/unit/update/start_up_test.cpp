#include "update/start_up.h"

#include <gtest/gtest.h>

#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

TEST(InitSharedState, FillsLocaleSwitchAndSeed) {
    static const struct {
        std::vector<std::string> arguments;
        const char* firstSwitch;
    } cases[] = {
        {{}, ""},
        {{"MODEST"}, "modest"},
        {{"MoDeSt", "RUNAPP"}, "modest"},
        {{"\xC0\xC1Z@[`"}, "\xC0\xC1z@[`"},  // only A to Z are lowered
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.system.arguments = row.arguments;
        windows.system.lcid = 1049;
        SharedState state;
        InitSharedState(windows.platform, state);
        EXPECT_EQ(state.FirstSwitch, row.firstSwitch);
        EXPECT_EQ(state.UserLocaleId, 1049u);
        EXPECT_TRUE(state.RussianLocale);
        EXPECT_EQ(state.Random.State(), 0x23456789u) << "seeded with the low 32 bits of the counter";
    }
}

TEST(InitSharedState, ReadsTheSwitchesAfterTakingOutTheOptions) {
    static const struct {
        std::vector<std::string> arguments;
        const char* firstSwitch;
        const char* secondSwitch;
    } cases[] = {
        {{"modest", "runapp"}, "modest", "runapp"},
        {{"/log", "MODEST", "/x=1", "RunApp"}, "modest", "runapp"},
        {{"modest", "runapp", "/log=C:\\a b\\x.log"}, "modest", "runapp"},
        {{"/log"}, "", ""},
        {{"modest"}, "modest", ""},
    };
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.system.arguments = row.arguments;
        SharedState state;
        InitSharedState(windows.platform, state);
        EXPECT_EQ(state.FirstSwitch, row.firstSwitch);
        EXPECT_EQ(state.SecondSwitch, row.secondSwitch);
    }
}

TEST(InitSharedState, SeedsFromTickCountWithoutPerformanceCounter) {
    FakeWindows windows;
    windows.system.performanceCounter.reset();
    SharedState state;
    InitSharedState(windows.platform, state);
    EXPECT_EQ(state.Random.State(), 4242u);
}

TEST(RegistryObject, EveryOpenUsesTheMaskOfTheView) {
    static const struct {
        std::uint16_t architecture;
        std::uint32_t mask;
    } cases[] = {{9, 0xF013F}, {0, 0xF003F}};
    for (const auto& row : cases) {
        FakeWindows windows;
        windows.system.architecture = row.architecture;
        windows.system.extendedVersion = OsVersionInfo{6, 1, 7601, 2, "Service Pack 1", 0, 1};
        windows.registry.SetString(kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                   "ProductName", "Windows 7 Professional");
        SharedState state;
        InitSharedState(windows.platform, state);
        windows.registry.opens.clear();
        state.HostName = "Tilo";
        OpenSettingsKey(state);
        state.SharedRegistry->SetRoot(kHkeyLocalMachine);
        state.SharedRegistry->OpenKey("Software\\Missing", false);
        ASSERT_EQ(windows.registry.opens.size(), 2u);
        for (const auto& open : windows.registry.opens) EXPECT_EQ(open.access, row.mask) << open.path;
        EXPECT_TRUE(windows.registry.opens[0].create);
        EXPECT_EQ(windows.registry.opens[0].path, "Software\\Vesk's\\Tilo");
        EXPECT_EQ(windows.registry.opens[0].root, kHkeyCurrentUser);
        EXPECT_FALSE(windows.registry.opens[1].create);
        EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << "a failed open leaves no key open";
    }
}

}  // namespace
}  // namespace tilo
