#include "core/shared_state.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fake/fake_windows.h"

namespace tilo {
namespace {

using fake::FakeWindows;

TEST(RussianLocale, WholeIdIsCompared) {
    static const struct {
        std::uint32_t lcid;
        bool russian;
    } cases[] = {
        {1026, true}, {1049, true}, {1058, true}, {1059, true}, {1087, true}, {1092, true}, {2073, true},
        {1033, false}, {0x0019, false}, {0x10419, false},  // a sort id in the upper bits is another locale
        {0x0819 + 0x10000, false}, {0, false},
    };
    for (const auto& row : cases) EXPECT_EQ(IsRussianLocale(row.lcid), row.russian) << "lcid " << row.lcid;
}

TEST(ShowErrorBilingual, RussianOrEnglishForm) {
    for (const bool russian : {false, true}) {
        FakeWindows windows;
        SharedState state;
        state.RussianLocale = russian;
        state.CaptionEnglish = "Tilo update";
        state.CaptionRussian = "Обновление";
        ShowErrorBilingual(windows.platform, state, "English text", "Русский текст");
        ASSERT_EQ(windows.dialogs.shown.size(), 1u);
        const auto& box = windows.dialogs.shown[0];
        EXPECT_EQ(box.style, 0x200010u);
        if (russian) {
            EXPECT_EQ(box.function, "MessageBoxExA");
            EXPECT_EQ(box.text, "Русский текст");
            EXPECT_EQ(box.text, "\xD0\xF3\xF1\xF1\xEA\xE8\xE9 \xF2\xE5\xEA\xF1\xF2") << "Windows-1251 bytes";
            EXPECT_EQ(box.caption, "Обновление");
            EXPECT_EQ(box.language, 25);
        } else {
            EXPECT_EQ(box.function, "MessageBoxA");
            EXPECT_EQ(box.text, "English text");
            EXPECT_EQ(box.caption, "Tilo update");
        }
    }
}

TEST(RegistryObject, KeepsOneKeyAndItsContract) {
    FakeWindows windows;
    windows.registry.SetString(kHkeyCurrentUser, "Software\\A", "Text", "value");
    windows.registry.SetValue(kHkeyCurrentUser, "Software\\A", "Expand", {kRegExpandSz, std::string("%TEMP%\0", 7)});
    windows.registry.SetValue(kHkeyCurrentUser, "Software\\A", "Number", {kRegDword, std::string(4, '\0')});
    RegistryObject registry(windows.registry, kKeyAllAccess);
    EXPECT_FALSE(registry.ValueExists("Text")) << "no key open";
    ASSERT_TRUE(registry.OpenKey("Software\\A", false));
    EXPECT_TRUE(registry.ValueExists("text"));
    EXPECT_FALSE(registry.ValueExists("Other"));
    EXPECT_EQ(registry.ReadString("Text"), "value");
    EXPECT_EQ(registry.ReadString("Expand"), "%TEMP%") << "not expanded";
    EXPECT_EQ(registry.ReadString("Other"), "");
    EXPECT_THROW(registry.ReadString("Number"), RegistryError);
    ASSERT_TRUE(registry.OpenKey("Software\\A", false));
    EXPECT_EQ(windows.registry.OpenKeyCount(), 1) << "opening again closes the previous key";
    registry.SetRoot(kHkeyCurrentUser);
    EXPECT_EQ(windows.registry.OpenKeyCount(), 1) << "the same root keeps the key";
    registry.SetRoot(kHkeyLocalMachine);
    EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << "another root closes it";
    registry.SetRoot(kHkeyCurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\A", false));
    registry.WriteInteger("Size", -1);
    EXPECT_EQ(windows.registry.GetValue(kHkeyCurrentUser, "Software\\A", "Size")->data, std::string(4, '\xFF'));
    windows.registry.failSetValue = true;
    EXPECT_THROW(registry.WriteInteger("Size", 1), RegistryError);
    registry.CloseKey();
    EXPECT_THROW(registry.WriteInteger("Size", 1), RegistryError) << "no key open";
    {
        RegistryObject scoped(windows.registry, kKeyAllAccess);
        ASSERT_TRUE(scoped.OpenKey("Software\\A", false));
    }
    EXPECT_EQ(windows.registry.OpenKeyCount(), 0) << "released with its key closed";
}

TEST(OpenSettingsKey, CreatesTheKeyAndSwallowsErrors) {
    FakeWindows windows;
    SharedState state;
    state.HostName = "Tilo";
    state.SharedRegistry.emplace(windows.registry, kKeyAllAccess);
    state.SharedRegistry->SetRoot(kHkeyLocalMachine);
    OpenSettingsKey(state);
    EXPECT_TRUE(windows.registry.KeyExists(kHkeyCurrentUser, "Software\\Vesk's\\Tilo"));
    EXPECT_TRUE(state.SharedRegistry->HasOpenKey());
    EXPECT_EQ(state.SharedRegistry->Root(), kHkeyCurrentUser);
}

}  // namespace
}  // namespace tilo
