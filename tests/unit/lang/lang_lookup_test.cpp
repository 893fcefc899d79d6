// Lookups by message key: the entry format through the active file, the fallback to the locale's default
// file, the block-read flag, reading each file once, and the error boxes of unreadable files.
#include <gtest/gtest.h>

#include "lang/entry_format.h"
#include "lang_fixture.h"

namespace tilo::langtest {
namespace {

std::string Visible(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c == '\0') shown += "\\0";
        else shown += c;
    }
    return shown;
}

TEST(IsHeaderLine, Table) {
    static const struct {
        const char* line;
        const char* lowerKey;
        bool header;
    } cases[] = {
        {"[soundquest]", "soundquest", true},
        {"[SoundQuest]", "soundquest", true},
        {"[SOUNDQUEST]]", "soundquest", true},
        {"[soundquest] and other words", "soundquest", true},
        {"[soundquest]\t  ", "soundquest", true},
        {"[soundquest]x", "soundquest", true},
        {" [soundquest]", "soundquest", false},   // a line that begins with a blank is never a header
        {"\t[soundquest]", "soundquest", false},
        {"x[soundquest]", "soundquest", false},   // "[" not first
        {"[ soundquest]", "soundquest", false},
        {"[soundquest ]", "soundquest", false},
        {"[soundquest", "soundquest", false},
        {"[soundquestion]", "soundquest", false},
        {"[sound]", "soundquest", false},
        {"[[soundquest]", "soundquest", false},
        {"soundquest]", "soundquest", false},
        {"", "soundquest", false},
        {"[langcode]", "langcode", true},
        {"[LangCode]1033", "langcode", true},
        {"[progdescr0]", "progdescr0", true},
        {"[\xC0]", "\xC0", true},                  // only A to Z are folded
        {"[\xE0]", "\xC0", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(IsHeaderLine(row.line, row.lowerKey), row.header) << '"' << row.line << "\" for " << row.lowerKey;
}

// german.lng is active (it serves locale 1031), english.lng is the default file.
class Lookup : public LangFixture {
protected:
    void Load(const std::string& germanBody, const std::string& englishBody = "") {
        UseLocale(1031);
        AddLanguageFile("english.lng", Header("Tilo update", {"1033"}) + englishBody);
        AddLanguageFile("german.lng", Header("Tilo-Aktualisierung", {"1031"}) + germanBody);
        ASSERT_TRUE(Unit().LoadLanguage());
        ASSERT_EQ(ActiveName(), "german.lng");
        windows.dialogs.shown.clear();
    }
};

TEST_F(Lookup, ValuesAndBlocks) {
    enum Op { Text, Block };
    static const struct {
        const char* name;
        std::string body;  // of the active file, after its header
        Op op;
        const char* key;
        std::string expected;
    } cases[] = {
        {"value line", "[greet]\r\nHello\r\n", Text, "greet", "Hello"},
        {"value taken whole", "[greet]\nHello  \n", Text, "greet", "Hello  "},
        {"leading blanks kept", "[greet]\r\n  Indented %1\r\n", Text, "greet", "  Indented %1"},
        {"key matched in any case", "[GREET]\r\nHi\r\n", Text, "Greet", "Hi"},
        {"words after the header", "[greet] ; said first\r\nHi\r\n", Text, "greet", "Hi"},
        {"a blank before the header", " [greet]\r\nHi\r\n", Text, "greet", ""},
        {"text before the header", "x[greet]\r\nHi\r\n", Text, "greet", ""},
        {"a dropped CR before the header", "\r[greet]\r\nHi\r\n", Text, "greet", "Hi"},
        {"the first header counts", "[greet]\r\nFirst\r\n[greet]\r\nSecond\r\n", Text, "greet", "First"},
        {"NUL in a value", std::string("[greet]\r\nA\0B\r\n", 14), Text, "greet", std::string("A\0B", 3)},
        {"single line of a block", "[lines]\r\nOne\r\nTwo\r\n", Text, "lines", "One"},
        {"a header as last line", "[greet]", Text, "greet", ""},
        {"a header as last line, LF", "[greet]\r\n", Text, "greet", ""},
        {"Ctrl-Z ends the content", "[greet]\r\nHi\x1A there\r\n[late]\r\nL\r\n", Text, "late", ""},
        {"block to a blank line", "[lines]\r\nOne\r\nTwo\r\n\r\nThree\r\n", Block, "lines", "One\r\nTwo"},
        {"blank line of spaces and tabs", "[lines]\r\nOne\r\n \t \r\nTwo\r\n", Block, "lines", "One"},
        {"block to the end of the file", "[lines]\r\nOne\r\nTwo", Block, "lines", "One\r\nTwo"},
        {"LF lines joined with CR LF", "[lines]\nOne\nTwo\n", Block, "lines", "One\r\nTwo"},
        {"lone CR dropped in a block", "[lines]\r\nO\rne\r\nT\rwo\r\n", Block, "lines", "One\r\nTwo"},
        {"block runs into the next header", "[lines]\r\nOne\r\n[next]\r\nN\r\n\r\n[z]\r\nZ\r\n", Block, "lines",
         "One\r\n[next]\r\nN"},
        {"one-line block", "[lines]\r\nOne\r\n\r\n", Block, "lines", "One"},
        {"block lines untrimmed", "[lines]\r\n One \r\n\tTwo\t\r\n\r\n", Block, "lines", " One \r\n\tTwo\t"},
        {"block ended by Ctrl-Z", "[lines]\r\nOne\r\nTwo\x1A\r\nThree\r\n", Block, "lines", "One\r\nTwo"},
        {"missing everywhere", "[other]\r\nO\r\n", Text, "greet", ""},
        {"missing block everywhere", "[other]\r\nO\r\n", Block, "greet", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        LangHost host(1031);
        host.AddLanguageFile("english.lng", Header("Tilo update", {"1033"}));
        host.AddLanguageFile("german.lng", Header("Tilo-Aktualisierung", {"1031"}) + row.body);
        ASSERT_TRUE(host.Unit().LoadLanguage());
        ASSERT_EQ(host.ActiveName(), "german.lng");
        const std::string text =
            row.op == Text ? host.Unit().LookupText(row.key) : host.Unit().LookupTextBlock(row.key);
        EXPECT_EQ(Visible(text), Visible(row.expected));
        EXPECT_TRUE(host.windows.dialogs.shown.empty());
    }
}

TEST_F(Lookup, EmptyValueIsTakenFromTheDefaultFile) {
    Load("[greet]\r\n\r\n[title]\r\nTitel\r\n", "[greet]\r\nHello\r\n\r\n[title]\r\nTitle\r\n");
    EXPECT_EQ(Unit().LookupText("greet"), "Hello");
    EXPECT_EQ(Unit().LookupText("title"), "Titel");
}

// The first miss of a run falls back with a whole block; later misses with one line, until a block that the
// active file answers arms the flag again.
TEST_F(Lookup, BlockReadPendingSequence) {
    Load("[own]\r\nG1\r\nG2\r\n\r\n[ownline]\r\nL\r\n",
         "[alpha]\r\nA1\r\nA2\r\n\r\n[beta]\r\nB1\r\nB2\r\n\r\n");
    enum Op { Text, Block };
    static const struct {
        Op op;
        const char* key;
        const char* expected;
        bool pendingAfter;
    } steps[] = {
        {Text, "alpha", "A1\r\nA2", false},   // first miss after loading: a block
        {Text, "beta", "B1", false},          // later misses: one line
        {Text, "alpha", "A1", false},
        {Text, "ownline", "L", false},        // a hit changes nothing
        {Block, "own", "G1\r\nG2", true},     // answered by the active file: armed again
        {Text, "ownline", "L", true},
        {Text, "beta", "B1\r\nB2", false},
        {Block, "alpha", "A1\r\nA2", false},  // a block from the default file leaves it clear
        {Text, "beta", "B1", false},
        {Block, "nowhere", "", false},        // missing everywhere, read completed: clear
        {Block, "own", "G1\r\nG2", true},
        {Text, "nowhere", "", false},
    };
    ASSERT_TRUE(Unit().BlockReadPending()) << "loading ends with lookups the active file answers";
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        const std::string text = step.op == Text ? Unit().LookupText(step.key) : Unit().LookupTextBlock(step.key);
        EXPECT_EQ(Visible(text), Visible(step.expected)) << "step " << i << ": " << step.key;
        EXPECT_EQ(Unit().BlockReadPending(), step.pendingAfter) << "step " << i << ": " << step.key;
    }
    EXPECT_TRUE(windows.dialogs.shown.empty());
}

TEST_F(Lookup, FormatFillsThePlaceholders) {
    Load("[ask]\r\n%1 is ready.\r\nInstall %2?\r\n\r\n[done]\r\n%1 done, %2\r\n",
         "[path]\r\nCannot open %1\r\n");
    EXPECT_EQ(Unit().FormatTextBlock("ask", {"Live update", "Data 1"}), "Live update is ready.\r\nInstall Data 1?");
    EXPECT_EQ(Unit().FormatText("done", {"x%2", "y"}), "xy done, y");
    EXPECT_EQ(Unit().FormatText("path", {"C:\\a"}), "Cannot open C:\\a") << "from the default file";
    EXPECT_EQ(Unit().FormatText("missing", {"a"}), "");
}

TEST_F(Lookup, EachFileIsReadOnceAndNoneStaysOpen) {
    Load("[own]\r\nG1\r\nG2\r\n\r\n", "[alpha]\r\nA1\r\nA2\r\n\r\n[beta]\r\nB\r\n");
    EXPECT_EQ(windows.files.OpenHandleCount(), 0) << "a file is closed once it is read";
    const std::uint64_t reads = windows.files.readCalls;
    // A block fallback, a line fallback, a hit, a block: the load read both files, so the lookups read nothing.
    EXPECT_EQ(Unit().LookupText("alpha"), "A1\r\nA2");
    EXPECT_EQ(Unit().LookupText("beta"), "B");
    EXPECT_EQ(Unit().LookupText("own"), "G1");
    EXPECT_EQ(Unit().LookupTextBlock("beta"), "B");
    EXPECT_EQ(windows.files.readCalls, reads);
    EXPECT_EQ(windows.files.OpenHandleCount(), 0);
    // The run's texts stay those of the files as the load read them.
    windows.files.AddFile(kLanguageFolder + "german.lng", Header("Tilo-Aktualisierung", {"1031"}) + "[own]\r\nNew\r\n");
    EXPECT_EQ(Unit().LookupText("own"), "G1");
}

TEST_F(Lookup, LargeFilesAreReadInChunks) {
    std::string body;
    while (body.size() < 1'000'000) body += "[k" + std::to_string(body.size()) + "]\r\nFiller text of the entry\r\n";
    Load(body + "[last]\r\nFound\r\n");
    const std::uint64_t before = windows.files.readCalls;
    EXPECT_EQ(Unit().LookupText("last"), "Found");
    EXPECT_LE(windows.files.readCalls - before, body.size() / LineReader::kDefaultChunk + 3);
}

// ---------------------------------------------------------------- unreadable files

class UnreadableFile : public Lookup {
protected:
    void Check(const std::string& text, const char* expected, const std::vector<std::string>& boxes) {
        EXPECT_EQ(Visible(text), Visible(expected));
        EXPECT_EQ(BoxTexts(), boxes);
        for (const auto& box : windows.dialogs.shown) {
            EXPECT_EQ(box.function, "MessageBoxA");
            EXPECT_EQ(box.caption, "Tilo update");
            EXPECT_EQ(box.style, 0x200010u);
        }
    }
    const std::string german = kLanguageFolder + "german.lng";
    const std::string english = kLanguageFolder + "english.lng";
    const std::string germanError = "Can't handle the language support file german.lng";
    const std::string englishError = "Can't handle the language support file english.lng";
};

// Each file is read whole at the load; one that fails after its header is read again at every lookup (only a
// file read whole is kept), and fails again.
TEST_F(UnreadableFile, ActiveFileFailsAfterItsHeader) {
    windows.files.FailReadAt(german, Header("Tilo-Aktualisierung", {"1031"}).size());
    Load("[key]\r\nG\r\n", "[key]\r\nK1\r\nK2\r\n");
    Check(Unit().LookupText("key"), "", {germanError});  // no fallback
    windows.dialogs.shown.clear();
    Check(Unit().LookupTextBlock("key"), "\r\n", {germanError, germanError});  // the continuation fails as well
    windows.dialogs.shown.clear();
    Check(Unit().FormatTextBlock("key", {"a"}), "\r\n", {germanError, germanError});
}

TEST_F(UnreadableFile, ActiveFileFailsWhileReading) {
    const std::string body = "[first]\r\nF1\r\nF2\r\nF3\r\n\r\n[second]\r\nS\r\n";
    const std::size_t headerSize = Header("Tilo-Aktualisierung", {"1031"}).size();
    windows.files.FailReadAt(german, headerSize + body.find("F3") + 1);
    Load(body, "[second]\r\nFromDefault\r\n");
    Check(Unit().LookupText("first"), "F1", {});  // the value line was read before the failure
    Check(Unit().LookupTextBlock("first"), "F1\r\nF2\r\n", {germanError});  // what was read, with its CR LF
    windows.dialogs.shown.clear();
    Check(Unit().LookupText("second"), "", {germanError});  // no fallback after a failure
    windows.dialogs.shown.clear();
    Check(Unit().LookupTextBlock("second"), "\r\n", {germanError, germanError});
}

TEST_F(UnreadableFile, DefaultFileFailsAfterItsHeader) {
    windows.files.FailReadAt(english, Header("Tilo update", {"1033"}).size());
    Load("[own]\r\nO1\r\nO2\r\n\r\n", "[key]\r\nK1\r\nK2\r\n");
    ASSERT_TRUE(Unit().BlockReadPending());
    // A block fallback: the text and the continuation fail; the flag stays set.
    Check(Unit().LookupText("key"), "\r\n", {englishError, englishError});
    EXPECT_TRUE(Unit().BlockReadPending());
    windows.dialogs.shown.clear();
    Check(Unit().LookupTextBlock("key"), "\r\n", {englishError, englishError});
    windows.dialogs.shown.clear();
    Check(Unit().LookupTextBlock("own"), "O1\r\nO2", {});  // the active file is not touched by it

}

TEST_F(UnreadableFile, FilesThatTurnUnreadableAfterTheLoadAreAnsweredFromMemory) {
    Load("[own]\r\nO1\r\n", "[key]\r\nK1\r\nK2\r\n");
    EXPECT_EQ(Unit().LookupText("key"), "K1\r\nK2");
    ASSERT_FALSE(Unit().BlockReadPending());
    windows.files.FailOpen(german);
    windows.files.FailReadAt(english, 0);
    Check(Unit().LookupText("key"), "K1", {});  // a line fallback
    Check(Unit().LookupText("own"), "O1", {});
}

TEST_F(UnreadableFile, RussianLocaleShowsTheRussianText) {
    UseLocale(1049);
    AddLanguageFile("english.lng", Header("Tilo update", {"1033"}));
    AddLanguageFile("russian.lng", Header("Обновление Тило", {"1049"}) + "[key]\r\nК\r\n");
    windows.files.FailReadAt(kLanguageFolder + "russian.lng", Header("Обновление Тило", {"1049"}).size());
    ASSERT_TRUE(Unit().LoadLanguage());
    EXPECT_EQ(Unit().LookupText("key"), "");
    ASSERT_EQ(windows.dialogs.shown.size(), 1u);
    const auto& box = windows.dialogs.shown[0];
    EXPECT_EQ(box.function, "MessageBoxExA");
    EXPECT_EQ(box.text, "Не удаётся работать с файлом языковой поддержки russian.lng");
    EXPECT_EQ(box.caption, "Обновление Тило") << "the active file's progname";
    EXPECT_EQ(box.language, 25);
}

TEST_F(Lookup, LocalizedErrorBox) {
    UseLocale(1031);
    AddLanguageFile("english.lng", Header("Tilo update", {"1033"}));
    AddLanguageFile("german.lng", Header("Tilo-Aktualisierung", {"$10407", "1031"}));
    ASSERT_TRUE(Unit().LoadLanguage());
    EXPECT_EQ(Unit().LanguageId(), 0x10407);
    Unit().ShowLocalizedError("Keine Rechte");
    ASSERT_EQ(windows.dialogs.shown.size(), 1u);
    const auto& box = windows.dialogs.shown[0];
    EXPECT_EQ(box.function, "MessageBoxExA");
    EXPECT_EQ(box.text, "Keine Rechte");
    EXPECT_EQ(box.caption, "Tilo-Aktualisierung");
    EXPECT_EQ(box.style, 0x200010u);
    EXPECT_EQ(box.language, 0x0407) << "the low 16 bits of the language id";
}

}  // namespace
}  // namespace tilo::langtest
