#pragma once
// A host with language files in the fake Windows, for the language module's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "fake/fake_windows.h"
#include "lang/lang_unit.h"

namespace tilo::langtest {

inline const std::string kHostFolder = "C:\\Program Files\\Tilo\\";
inline const std::string kLanguageFolder = kHostFolder + "language\\";
inline const std::string kSettingsKey = "Software\\Vesk's\\Tilo";
inline const std::string kCaptionRussian = "Обновление программы \"Тило\"";

// A well-formed header; `codes` are the "langcode" lines.
inline std::string Header(const std::string& progname, const std::vector<std::string>& codes,
                          const std::string& langver = "1") {
    std::string text = "[progname]\r\n" + progname + "\r\n\r\n[ProgDescr0]\r\nDescription of " + progname +
                       "\r\n\r\n[langcharset]\r\n0\r\n\r\n[langcode]\r\n";
    for (const auto& code : codes) text += code + "\r\n";
    return text + "\r\n[langname]\r\n" + progname + " language\r\n\r\n[langver]\r\n" + langver + "\r\n\r\n";
}

// A host with its language folder, a settings key and the module made fresh as at process start.
class LangHost {
public:
    explicit LangHost(std::uint32_t lcid = 1033) {
        state.HostName = "Tilo";
        state.HostFolder = kHostFolder;
        state.CaptionEnglish = "Tilo update";
        state.CaptionRussian = kCaptionRussian;
        state.SharedRegistry.emplace(windows.registry, kKeyAllAccess | kKeyWow64_64Key);
        UseLocale(lcid);
    }
    // The fake's platform refers to its own members: a host stays where it was made.
    LangHost(const LangHost&) = delete;
    LangHost& operator=(const LangHost&) = delete;

    void UseLocale(std::uint32_t lcid) {
        state.UserLocaleId = lcid;
        state.RussianLocale = IsRussianLocale(lcid);
    }
    void AddLanguageFile(const std::string& name, const std::string& bytes) {
        windows.files.AddFile(kLanguageFolder + name, bytes);
    }
    void SetLangFile(const std::string& value) {
        windows.registry.SetString(kHkeyCurrentUser, kSettingsKey, "LangFile", value);
    }
    LangUnit& Unit() {
        if (!unit) unit = std::make_unique<LangUnit>(windows.platform, state);
        return *unit;
    }
    std::string ActiveName() {
        return Unit().LanguageIndex() < 0 ? "" : Unit().LanguageFiles().at(Unit().LanguageIndex());
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : windows.dialogs.shown) texts.push_back(box.text);
        return texts;
    }

    fake::FakeWindows windows;
    SharedState state;
    std::unique_ptr<LangUnit> unit;
};

class LangFixture : public ::testing::Test, public LangHost {};

}  // namespace tilo::langtest
