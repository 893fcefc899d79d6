// The demo installation's language files: complete, well formed, and chosen as their locales expect.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "lang/entry_format.h"
#include "lang_fixture.h"

namespace tilo::langtest {
namespace {

const char* const kDemoFiles[] = {"english.lng", "russian.lng", "german.lng"};

std::string DemoBytes(const std::string& name) {
    std::ifstream in(std::string(TILO_SOURCE_DIR) + "/demo/language/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AddDemoFiles(LangHost& host) {
    for (const char* name : kDemoFiles) host.AddLanguageFile(name, DemoBytes(name));
}

TEST(DemoLanguageFiles, EveryFileHoldsEveryEntry) {
    static const struct {
        const char* key;
        int arguments;  // placeholders the update fills
        bool block;
    } entries[] = {
        {"progname", 0, false}, {"ProgDescr0", 0, false}, {"langcharset", 0, false}, {"langcode", 0, true},
        {"langname", 0, false}, {"langver", 0, false},
        {"noright", 0, true}, {"filecantopen", 1, true}, {"verificationfail", 0, true}, {"badinstaller", 0, true},
        {"soundquest", 0, false}, {"olderfilever", 1, true}, {"liveupdatecaption", 0, false},
        {"installask", 2, true}, {"installdone", 1, false}, {"asktorun", 0, false}, {"diduvud", 0, false},
    };
    for (const char* name : kDemoFiles) {
        fake::FakeWindows windows;
        windows.files.AddFile(kLanguageFolder + name, DemoBytes(name));
        const std::string bytes = DemoBytes(name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes.back(), '\n') << name << ": the last line ends too";
        for (std::size_t at = 0, line = 1; at < bytes.size(); ++at) {
            if (bytes[at] == '\n') ++line;
            // CR and LF come only together, CR first, on every line.
            if (bytes[at] == '\n' || bytes[at] == '\r')
                EXPECT_EQ(bytes.compare(bytes[at] == '\n' ? at - 1 : at, 2, "\r\n"), 0)
                    << name << ": line " << line << " does not end in CR LF";
        }
        for (const auto& entry : entries) {
            LineReader reader(windows.files);
            ASSERT_TRUE(reader.Open(kLanguageFolder + name));
            std::string text;
            ASSERT_TRUE(FindEntryValue(reader, LowerAscii(entry.key), text));
            EXPECT_FALSE(text.empty()) << name << ": " << entry.key;
            if (entry.block) ASSERT_TRUE(AppendBlockContinuation(reader, text));
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(text.find("%" + std::to_string(k)) != std::string::npos, k <= entry.arguments)
                    << name << ": " << entry.key << " and %" << k;
        }
    }
}

TEST(DemoLanguageFiles, ChosenByLocale) {
    static const struct {
        std::uint32_t lcid;
        const char* langFile;
        const char* active;
        std::int32_t languageId;
        const char* caption;
        const char* question;  // "asktorun"
    } cases[] = {
        {1033, nullptr, "english.lng", 1033, "Tilo update", "Do you want to start Tilo now?"},
        {2057, nullptr, "english.lng", 1033, "Tilo update", "Do you want to start Tilo now?"},
        {1036, nullptr, "english.lng", 1033, "Tilo update", "Do you want to start Tilo now?"},
        {1049, nullptr, "russian.lng", 1049, "Обновление программы \"Тило\"", "Запустить программу \"Тило\" сейчас?"},
        {1058, nullptr, "russian.lng", 1049, "Обновление программы \"Тило\"", "Запустить программу \"Тило\" сейчас?"},
        {1031, nullptr, "german.lng", 1031, "Tilo-Aktualisierung", "M\xF6" "chten Sie Tilo jetzt starten?"},
        {1036, "german.lng", "german.lng", 1031, "Tilo-Aktualisierung", "M\xF6" "chten Sie Tilo jetzt starten?"},
        {1031, "russian.lng", "russian.lng", 1049, "Обновление программы \"Тило\"",
         "Запустить программу \"Тило\" сейчас?"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.lcid) + (row.langFile ? std::string(" LangFile ") + row.langFile : ""));
        LangHost host(row.lcid);
        AddDemoFiles(host);
        if (row.langFile) host.SetLangFile(row.langFile);
        ASSERT_TRUE(host.Unit().LoadLanguage());
        EXPECT_EQ(host.ActiveName(), row.active);
        EXPECT_EQ(host.Unit().LanguageId(), row.languageId);
        EXPECT_EQ(host.state.CaptionRussian, row.caption);
        EXPECT_EQ(host.Unit().LookupText("asktorun"), row.question);
        EXPECT_TRUE(host.windows.dialogs.shown.empty());
    }
}

TEST(DemoLanguageFiles, TheUpdatesTexts) {
    LangHost host(1033);
    AddDemoFiles(host);
    ASSERT_TRUE(host.Unit().LoadLanguage());
    LangUnit& lang = host.Unit();
    EXPECT_EQ(lang.FormatTextBlock("installask", {lang.LookupText("liveupdatecaption"), lang.LookupText("diduvud") + " 1"}),
              "Tilo live update will now install Tilo data package 1.\r\nDo you want to continue?");
    EXPECT_EQ(lang.FormatTextBlock("filecantopen", {"C:\\Program Files\\Tilo\\mavu.3bs"}),
              "Cannot open the file C:\\Program Files\\Tilo\\mavu.3bs.\r\nPlease close Tilo and try again.");
    EXPECT_EQ(lang.FormatText("installdone", {"Tilo live update (Tilo data package 1)"}),
              "Tilo live update (Tilo data package 1) is complete.");
}

}  // namespace
}  // namespace tilo::langtest
