#pragma once
// The language module: the host's language files (listing, checks, the choice of the active file) and the
// lookup of texts by message key, with the locale's default file as fallback, and the localized error box.
//
// Each file is read whole once per run (FileCache); every lookup reads its text again from the start of the
// file's bytes in memory, so the answers are those of reading the file anew each time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared_state.h"
#include "lang/line_reader.h"
#include "platform/platform.h"

namespace tilo {

class LangUnit {
public:
    LangUnit(Platform& platform, SharedState& state);

    // Lists "language\*.lng" below HostFolder, checks the base files and every file's header, chooses the
    // active file (locale id match, else the locale's default file, then the registry value "LangFile").
    // False after its own message. A "langcharset" or first "langcode" line that does not convert raises
    // NumberFormatError, and a "LangFile" value that is no text raises RegistryError; both leave it.
    bool LoadLanguage();
    // Makes list entry `index` the active file and reads its header values; raises NumberFormatError when
    // "langcharset" or the first "langcode" line does not convert.
    void SelectLanguageFile(int index);
    void ShowLanguageFileError(const std::string& fileName);

    // The value line of the key's entry in the active file; when the active file lacks it, the default file's
    // text. That fallback reads a whole block while BlockReadPending() is set (at the start, and again after
    // a block that the active file answered), and one line otherwise. A file that cannot be opened or read
    // shows ShowLanguageFileError with its name, once per failed read, and the lookup returns what it had
    // read, without falling back. Before a file is selected there is nothing to read: the empty text.
    std::string LookupText(std::string_view key);
    // The key's block: its value line and the lines after it up to a blank line, joined with CR LF. After a
    // read failure the text keeps its final CR LF.
    std::string LookupTextBlock(std::string_view key);
    // The same with "%1".."%4" filled from `arguments` (see FillPlaceholders).
    std::string FormatText(std::string_view key, const std::vector<std::string>& arguments);
    std::string FormatTextBlock(std::string_view key, const std::vector<std::string>& arguments);
    // The error box for a text of the language files, in the active file's language.
    void ShowLocalizedError(const std::string& text);

    const std::vector<std::string>& LanguageFiles() const { return languageFiles_; }
    int RussianFileIndex() const { return russianFileIndex_; }
    int EnglishFileIndex() const { return englishFileIndex_; }
    int LcidMatchIndex() const { return lcidMatchIndex_; }
    int LanguageIndex() const { return languageIndex_; }
    std::int32_t LanguageId() const { return languageId_; }
    bool BlockReadPending() const { return blockReadPending_; }
    bool ActiveFileOpen() const { return activeLanguageFile_.IsOpen(); }
    bool FallbackFileOpen() const { return fallbackLanguageFile_.IsOpen(); }

private:
    std::string FallbackText(std::string_view lowerKey);
    std::string FallbackBlock(std::string_view lowerKey);
    // The key's value line in the file at `index`, read through `reader`; false after the error box for that file.
    bool ReadValue(LineReader& reader, int index, std::string_view lowerKey, std::string& value);
    void ShowFileError(int index);
    // Appends CR LF and the block's following lines from `reader`, then drops the final CR LF; false after a
    // failed read, with the error box of the file at `index` shown and the CR LF kept.
    bool FinishBlock(LineReader& reader, int index, std::string& text);
    // The locale's default file: "russian.lng" on Russian locales, "english.lng" otherwise; -1 when unlisted.
    int DefaultFileIndex() const;
    // The path of listed file `index`.
    std::string PathOf(int index) const;
    // The active file's number under `key`; raises NumberFormatError when its text does not convert.
    std::int32_t LookupNumber(const char* key);

    Platform& platform_;
    SharedState& state_;
    std::vector<std::string> languageFiles_;
    int russianFileIndex_ = -1;
    int englishFileIndex_ = -1;
    int lcidMatchIndex_ = -1;
    int languageIndex_ = -1;
    std::int32_t languageId_ = -1;
    FileCache fileCache_;
    LineReader activeLanguageFile_;
    LineReader fallbackLanguageFile_;
    bool blockReadPending_ = true;
};

}  // namespace tilo
