// Loading the language: listing, base files, the header check of every file and the choice of the active file.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "lang_fixture.h"

namespace tilo::langtest {
namespace {

struct File {
    std::string name;
    std::string bytes;
};

File Good(const std::string& name, std::vector<std::string> codes) {
    return {name, Header("Caption of " + name, codes)};
}

const File kEnglish = Good("english.lng", {"1033", "2057"});
const File kRussian = Good("russian.lng", {"1049", "2073"});
const File kGerman = Good("german.lng", {"1031", "3079"});

const std::string kNoEnglish = "Can't work with no english.lng file!\r\nPlease reinstall the program.";
const std::string kNoRussianRu = "Работа без файла russian.lng невозможна!\r\nПожалуйста, переустановите программу.";
const std::string kNoEnglishRu = "Работа без файла english.lng невозможна!\r\nПожалуйста, переустановите программу.";

// Loads the files into a fresh host; every path must leave the settings key closed.
bool Load(LangHost& host, const std::vector<File>& files, const char* langFile = nullptr) {
    for (const auto& file : files) host.AddLanguageFile(file.name, file.bytes);
    if (langFile) host.SetLangFile(langFile);
    const bool loaded = host.Unit().LoadLanguage();
    EXPECT_EQ(host.windows.registry.OpenKeyCount(), 0) << "the settings key is closed";
    return loaded;
}

TEST(LoadLanguage, ChoiceOfTheActiveFile) {
    static const struct {
        const char* name;
        std::vector<File> files;
        std::uint32_t lcid;
        const char* langFile;
        const char* active;
        std::int32_t languageId;
    } cases[] = {
        {"locale id match", {kEnglish, kRussian, kGerman}, 1031, nullptr, "german.lng", 1031},
        {"match on a later line", {kEnglish, kGerman}, 3079, nullptr, "german.lng", 1031},
        {"the last match wins",
         {kEnglish, kGerman, Good("austrian.lng", {"3079", "1031"}), Good("swiss.lng", {"2055"})}, 1031, nullptr,
         "austrian.lng", 3079},
        {"a match beats the Russian default", {kEnglish, kRussian, Good("ukrainian.lng", {"1058"})}, 1058, nullptr,
         "ukrainian.lng", 1058},
        {"no match, Russian locale", {kEnglish, kRussian, kGerman}, 1059, nullptr, "russian.lng", 1049},
        {"no match, other locale", {kEnglish, kRussian, kGerman}, 1036, nullptr, "english.lng", 1033},
        {"Russian may be missing elsewhere", {kGerman, kEnglish}, 1036, nullptr, "english.lng", 1033},
        {"a sort id makes another locale", {kEnglish, kGerman}, 0x10407, nullptr, "english.lng", 1033},
        {"English.LNG is the English file", {Good("English.LNG", {"1033"}), kGerman}, 1036, nullptr, "English.LNG",
         1033},
        {"a name with ! is invisible", {kEnglish, Good("german!.lng", {"1031"})}, 1031, nullptr, "english.lng", 1033},
        {"LangFile chooses", {kEnglish, kRussian, kGerman}, 1049, "german.lng", "german.lng", 1031},
        {"LangFile is case-sensitive", {kEnglish, kGerman}, 1036, "German.lng", "english.lng", 1033},
        {"LangFile naming no file", {kEnglish, kGerman}, 1031, "french.lng", "german.lng", 1031},
        {"LangFile naming a ! file", {kEnglish, Good("german!.lng", {"1031"})}, 1036, "german!.lng", "english.lng",
         1033},
        {"LangFile empty", {kEnglish, kGerman}, 1031, "", "german.lng", 1031},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LangHost host(row.lcid);
        ASSERT_TRUE(Load(host, row.files, row.langFile));
        EXPECT_EQ(host.ActiveName(), row.active);
        EXPECT_EQ(host.Unit().LanguageId(), row.languageId);
        EXPECT_EQ(host.state.CaptionRussian, "Caption of " + std::string(row.active));
        EXPECT_TRUE(host.windows.dialogs.shown.empty());
        // "LangFile" is read from the settings key, which is made where it is missing.
        ASSERT_FALSE(host.windows.registry.opens.empty());
        const auto& open = host.windows.registry.opens.back();
        EXPECT_EQ(open.root, kHkeyCurrentUser);
        EXPECT_EQ(open.path, kSettingsKey);
        EXPECT_TRUE(open.create);
    }
}

TEST(LoadLanguage, ListInListingOrder) {
    LangHost host(1033);
    ASSERT_TRUE(Load(host, {kGerman, Good("zulu!.lng", {"1"}), kRussian, Good("ENGLISH.lng", {"1033"})}));
    EXPECT_EQ(host.Unit().LanguageFiles(), (std::vector<std::string>{"german.lng", "russian.lng", "ENGLISH.lng"}));
    EXPECT_EQ(host.Unit().RussianFileIndex(), 1);
    EXPECT_EQ(host.Unit().EnglishFileIndex(), 2);
    EXPECT_EQ(host.Unit().LcidMatchIndex(), 2);
    EXPECT_EQ(host.Unit().LanguageIndex(), 2);
}

// On a volume with short names "*.lng" also lists a left-over "english.lng_old" (ENGLIS~1.LNG) or a
// "german.lngx": neither is a language file, so neither is checked nor chosen.
TEST(LoadLanguage, TakesNoFileThatOnlyItsShortNameListed) {
    LangHost host(1031);
    ASSERT_TRUE(Load(host, {kEnglish, {"english.lng_old", "broken"}, Good("german.lngx", {"1031"})}));
    ASSERT_EQ(host.windows.files.List(kLanguageFolder + "*.lng").size(), 3u) << "the listing names all three";
    EXPECT_EQ(host.Unit().LanguageFiles(), std::vector<std::string>{"english.lng"});
    EXPECT_EQ(host.ActiveName(), "english.lng");
    EXPECT_TRUE(host.windows.dialogs.shown.empty()) << host.BoxTexts().front();
}

TEST(LoadLanguage, StartsEmpty) {
    LangHost host;
    LangUnit& unit = host.Unit();
    EXPECT_TRUE(unit.LanguageFiles().empty());
    EXPECT_EQ(unit.RussianFileIndex(), -1);
    EXPECT_EQ(unit.EnglishFileIndex(), -1);
    EXPECT_EQ(unit.LcidMatchIndex(), -1);
    EXPECT_EQ(unit.LanguageIndex(), -1);
    EXPECT_EQ(unit.LanguageId(), -1);
    EXPECT_TRUE(unit.BlockReadPending());
    EXPECT_FALSE(unit.ActiveFileOpen());
    EXPECT_FALSE(unit.FallbackFileOpen());
}

TEST(LoadLanguage, MissingBaseFile) {
    static const struct {
        const char* name;
        std::vector<File> files;
        std::uint32_t lcid;
        std::string text;
    } cases[] = {
        {"no files, English locale", {}, 1033, kNoEnglish},
        {"no files, Russian locale", {}, 1049, kNoRussianRu},
        {"only Russian, English locale", {kRussian}, 1033, kNoEnglish},
        {"only English, Russian locale", {kEnglish}, 1058, kNoRussianRu},
        {"only Russian, Russian locale", {kRussian}, 1049, kNoEnglishRu},
        {"English hidden by !", {Good("english!.lng", {"1033"})}, 1033, kNoEnglish},
        {"another extension", {Good("english.txt", {"1033"})}, 1033, kNoEnglish},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LangHost host(row.lcid);
        host.windows.files.AddDirectory(kLanguageFolder);
        EXPECT_FALSE(Load(host, row.files));
        ASSERT_EQ(host.windows.dialogs.shown.size(), 1u);
        const auto& box = host.windows.dialogs.shown[0];
        EXPECT_EQ(box.text, row.text);
        // Before any selection: the caption that the update set at its start.
        EXPECT_EQ(box.caption, host.state.RussianLocale ? kCaptionRussian : "Tilo update");
        EXPECT_EQ(host.windows.files.OpenHandleCount(), 0);
    }
}

TEST(LoadLanguage, BrokenFileFailsTheLoadEvenWhenNeverChosen) {
    const File thinEnglish = {"english.lng", "[progname]\r\nE\r\n\r\n[langcharset]\r\n0\r\n\r\n[langcode]\r\n1033\r\n\r\n"};
    static const struct {
        const char* name;
        std::string german;
        std::uint32_t lcid;
        bool englishLacksLangver;
    } cases[] = {
        {"langver text", Header("G", {"1031"}, "text"), 1033, false},
        {"langver with a trailing blank", Header("G", {"1031"}, "3 "), 1033, false},
        {"langver empty, English lacks it", Header("G", {"1031"}, ""), 1033, true},
        {"a second langcode line", Header("G", {"1031", "30 79"}), 1033, false},
        {"a langcode line ending in a tab", Header("G", {"1031", "3079\t"}), 1031, false},
        {"langver missing from both", "[langcharset]\r\n0\r\n\r\n[langcode]\r\n1031\r\n\r\n", 1033, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LangHost host(row.lcid);
        const File english = row.englishLacksLangver ? thinEnglish : kEnglish;
        // German first: an English file without "langver" would fail on its own turn, after it.
        EXPECT_FALSE(Load(host, {{"german.lng", row.german}, english, Good("zz.lng", {"1"})}));
        EXPECT_EQ(host.BoxTexts(),
                  std::vector<std::string>{"german.lng file contains errors.\r\nPlease reinstall the program."});
    }
    LangHost host(1033);
    EXPECT_TRUE(Load(host, {kEnglish, {"german.lng", Header("G", {"1031"}, "3")}})) << "3 itself converts";
}

TEST(LoadLanguage, HeaderValuesMayComeFromTheDefaultFile) {
    // The German file has no "langver" and no "progname"; the English file lends them.
    LangHost host(1031);
    ASSERT_TRUE(Load(host, {kEnglish, {"german.lng", "[langcharset]\r\n0\r\n\r\n[langcode]\r\n1031\r\n\r\n"}}));
    EXPECT_EQ(host.ActiveName(), "german.lng");
    EXPECT_EQ(host.state.CaptionRussian, "Caption of english.lng");
    EXPECT_TRUE(host.windows.dialogs.shown.empty());
}

TEST(LoadLanguage, RussianLocaleErrorCarriesTheFailingFilesCaption) {
    LangHost host(1049);
    ASSERT_FALSE(Load(host, {kEnglish, kRussian, {"german.lng", Header("Deutsch", {"1031"}, "x")}}));
    ASSERT_EQ(host.windows.dialogs.shown.size(), 1u);
    const auto& box = host.windows.dialogs.shown[0];
    EXPECT_EQ(box.function, "MessageBoxExA");
    EXPECT_EQ(box.text, "Файл german.lng содержит ошибки!\r\nПожалуйста, переустановите программу.");
    EXPECT_EQ(box.caption, "Deutsch");
    EXPECT_EQ(box.language, 25);
}

TEST(LoadLanguage, NumberThatDoesNotConvertOnSelectionIsRaised) {
    static const struct {
        const char* name;
        std::string german;
        const char* english;  // the error's English text
    } cases[] = {
        {"langcharset", "[progname]\r\nG\r\n[langcharset]\r\ncyrillic\r\n[langcode]\r\n1031\r\n[langver]\r\n1\r\n",
         "The value \"cyrillic\" of \"langcharset\" in the language support file german.lng is not a number."
         "\r\nPlease reinstall the program."},
        {"first langcode line", Header("G", {"1031a", "1031"}),
         "The value \"1031a\" of \"langcode\" in the language support file german.lng is not a number."
         "\r\nPlease reinstall the program."},
        {"a long value is cut", "[langcharset]\r\n" + std::string(100, '7') + "x\r\n",
         "The value \"7777777777777777777777777777777777777777777777777777777777777777...\" of \"langcharset\" in "
         "the language support file german.lng is not a number.\r\nPlease reinstall the program."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LangHost host(1033);
        host.SetLangFile("german.lng");
        try {
            Load(host, {kEnglish, {"german.lng", row.german}});
            ADD_FAILURE() << "no error raised";
        } catch (const NumberFormatError& error) {
            EXPECT_EQ(error.English(), row.english);
            EXPECT_NE(error.Russian().find("german.lng"), std::string::npos);
            EXPECT_NE(error.Russian().find("не является числом"), std::string::npos);
        }
        EXPECT_TRUE(host.windows.dialogs.shown.empty()) << "no message of the module's own";
        EXPECT_EQ(host.windows.registry.OpenKeyCount(), 0);
    }
}

TEST(LoadLanguage, UnopenableFileFailsItsSelection) {
    LangHost host(1033);
    host.AddLanguageFile("english.lng", kEnglish.bytes);
    host.AddLanguageFile("german.lng", kGerman.bytes);
    host.windows.files.FailOpen(kLanguageFolder + "german.lng");
    EXPECT_THROW(host.Unit().LoadLanguage(), NumberFormatError);
    // "progname", "ProgDescr0" and "langcharset" each failed to open it; the empty "langcharset" then stops it.
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>(3, "Can't handle the language support file german.lng"));
}

TEST(LoadLanguage, LangFileOfAnotherTypeIsRaisedWithTheKeyClosed) {
    LangHost host(1033);
    host.AddLanguageFile("english.lng", kEnglish.bytes);
    host.AddLanguageFile("german.lng", kGerman.bytes);
    host.windows.registry.SetValue(kHkeyCurrentUser, kSettingsKey, "LangFile", {kRegDword, std::string(4, '\0')});
    EXPECT_THROW(host.Unit().LoadLanguage(), RegistryError);
    EXPECT_EQ(host.windows.registry.OpenKeyCount(), 0);
    EXPECT_EQ(host.ActiveName(), "english.lng") << "the choice before the registry stands";
}

TEST(LoadLanguage, EachFileIsReadOnceAndNoneStaysOpen) {
    LangHost host(1031);
    ASSERT_TRUE(Load(host, {kEnglish, kRussian, kGerman}));
    EXPECT_EQ(host.windows.files.OpenHandleCount(), 0);
    std::uint64_t bytes = 0;
    for (const auto& file : {kEnglish, kRussian, kGerman}) bytes += file.bytes.size();
    EXPECT_EQ(host.windows.files.bytesRead, bytes) << "every byte of every file, once";
}

}  // namespace
}  // namespace tilo::langtest
