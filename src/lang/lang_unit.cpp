#include "lang/lang_unit.h"

#include <algorithm>

#include "core/errors.h"
#include "core/registry_object.h"
#include "lang/entry_format.h"
#include "lang/integer_text.h"
#include "lang/placeholders.h"

namespace tilo {
namespace {

constexpr char kLanguageFolder[] = "language\\";
constexpr std::string_view kCrLf = "\r\n";

// A value quoted in an error text: a broken file may hold a line of any length.
std::string Quoted(const std::string& value) {
    constexpr std::size_t kShown = 64;
    std::string quoted = "\"";
    quoted.append(value, 0, kShown);
    if (value.size() > kShown) quoted += "...";
    quoted += '"';
    return quoted;
}

void DropFinalCrLf(std::string& text) {
    if (!text.empty()) text.resize(text.size() - std::min<std::size_t>(2, text.size()));
}

}  // namespace

LangUnit::LangUnit(Platform& platform, SharedState& state)
    : platform_(platform),
      state_(state),
      activeLanguageFile_(platform.files, LineReader::kDefaultChunk, &fileCache_),
      fallbackLanguageFile_(platform.files, LineReader::kDefaultChunk, &fileCache_) {}

int LangUnit::DefaultFileIndex() const { return state_.RussianLocale ? russianFileIndex_ : englishFileIndex_; }

std::string LangUnit::PathOf(int index) const {
    std::string path = state_.HostFolder;
    path.append(kLanguageFolder).append(languageFiles_[static_cast<std::size_t>(index)]);
    return path;
}

std::int32_t LangUnit::LookupNumber(const char* key) {
    const std::string text = LookupText(key);
    if (const auto number = ConvertInteger(text)) return *number;
    const std::string& name = languageFiles_[static_cast<std::size_t>(languageIndex_)];
    const std::string value = Quoted(text);
    std::string english = "The value ";
    english.append(value).append(" of \"").append(key).append("\" in the language support file ").append(name);
    english += " is not a number.\r\nPlease reinstall the program.";
    std::string russian = "Значение ";
    russian.append(value).append(" ключа \"").append(key).append("\" в файле языковой поддержки ").append(name);
    russian += " не является числом.\r\nПожалуйста, переустановите программу.";
    throw NumberFormatError(std::move(english), std::move(russian));
}

bool LangUnit::LoadLanguage() {
    languageFiles_.clear();
    russianFileIndex_ = englishFileIndex_ = lcidMatchIndex_ = -1;

    // Listing, in the order the directory gives; names with "!" are set aside by their owners and invisible.
    // The pattern also matches a file whose short name ends in ".LNG" (a left-over "english.lng_old" is
    // ENGLIS~1.LNG): only a name that itself ends in ".lng" is a language file.
    for (const DirectoryEntry& entry : platform_.files.List(state_.HostFolder + kLanguageFolder + "*.lng")) {
        const std::string lower = LowerAscii(entry.name);
        if (entry.name.find('!') != std::string::npos || !lower.ends_with(".lng")) continue;
        const int index = static_cast<int>(languageFiles_.size());
        languageFiles_.push_back(entry.name);
        if (lower == "russian.lng")
            russianFileIndex_ = index;
        else if (lower == "english.lng")
            englishFileIndex_ = index;
    }

    // Base files: English always, Russian on Russian locales (and named first when both are missing).
    const char* missing = nullptr;
    if (state_.RussianLocale && russianFileIndex_ < 0)
        missing = "russian.lng";
    else if (englishFileIndex_ < 0)
        missing = "english.lng";
    if (missing) {
        std::string english = "Can't work with no ";
        english.append(missing).append(" file!\r\nPlease reinstall the program.");
        std::string russian = "Работа без файла ";
        russian.append(missing).append(" невозможна!\r\nПожалуйста, переустановите программу.");
        ShowErrorBilingual(platform_, state_, english, russian);
        return false;
    }

    // Header check of every listed file, chosen or not.
    for (int index = 0; index < static_cast<int>(languageFiles_.size()); ++index) {
        SelectLanguageFile(index);
        LookupText("langname");
        bool wellFormed = ConvertInteger(LookupText("langver")).has_value();
        if (wellFormed) {
            std::string codes = LookupTextBlock("langcode");
            if (!codes.empty()) {
                std::size_t start = 0;
                for (;;) {
                    const std::size_t stop = codes.find(kCrLf, start);
                    const std::size_t length = stop == std::string::npos ? stop : stop - start;
                    const auto code = ConvertInteger(std::string_view(codes).substr(start, length));
                    if (!code) {
                        wellFormed = false;
                        break;
                    }
                    if (static_cast<std::int64_t>(*code) == static_cast<std::int64_t>(state_.UserLocaleId))
                        lcidMatchIndex_ = index;
                    if (stop == std::string::npos) break;
                    start = stop + kCrLf.size();
                }
            }
        }
        if (!wellFormed) {
            const std::string& name = languageFiles_[static_cast<std::size_t>(index)];
            ShowErrorBilingual(platform_, state_, name + " file contains errors.\r\nPlease reinstall the program.",
                               "Файл " + name + " содержит ошибки!\r\nПожалуйста, переустановите программу.");
            return false;
        }
        activeLanguageFile_.Close();
    }

    // Choice: the last file that serves the user's locale, else the locale's default file.
    SelectLanguageFile(lcidMatchIndex_ >= 0 ? lcidMatchIndex_ : DefaultFileIndex());

    // The user's own choice in the host's settings, matched exactly.
    if (!state_.SharedRegistry) return true;
    OpenSettingsKey(state_);
    KeyCloser closer(*state_.SharedRegistry);
    const std::string valueName = "LangFile";
    if (state_.SharedRegistry->ValueExists(valueName)) {
        const std::string chosen = state_.SharedRegistry->ReadString(valueName);
        if (chosen != languageFiles_[static_cast<std::size_t>(languageIndex_)]) {
            for (int index = 0; index < static_cast<int>(languageFiles_.size()); ++index) {
                if (languageFiles_[static_cast<std::size_t>(index)] == chosen) {
                    SelectLanguageFile(index);
                    break;
                }
            }
        }
    }
    return true;
}

void LangUnit::SelectLanguageFile(int index) {
    // An index outside the list raises here, before anything changes.
    languageFiles_.at(static_cast<std::size_t>(index));
    activeLanguageFile_.Close();
    languageIndex_ = index;
    state_.CaptionRussian = LookupText("progname");
    LookupText("ProgDescr0");
    LookupNumber("langcharset");
    languageId_ = LookupNumber("langcode");
}

void LangUnit::ShowLanguageFileError(const std::string& fileName) {
    ShowErrorBilingual(platform_, state_, "Can't handle the language support file " + fileName,
                       "Не удаётся работать с файлом языковой поддержки " + fileName);
}

bool LangUnit::ReadValue(LineReader& reader, int index, std::string_view lowerKey, std::string& value) {
    if (reader.Open(PathOf(index)) && FindEntryValue(reader, lowerKey, value)) return true;
    ShowFileError(index);
    return false;
}

void LangUnit::ShowFileError(int index) { ShowLanguageFileError(languageFiles_[static_cast<std::size_t>(index)]); }

std::string LangUnit::LookupText(std::string_view key) {
    std::string result;
    if (languageIndex_ < 0) return result;  // nothing chosen yet: no file to read
    const std::string lowerKey = LowerAscii(std::string(key));
    // One result on every path: what the active file gave, or the fallback's text in its place.
    if (ReadValue(activeLanguageFile_, languageIndex_, lowerKey, result) && result.empty())
        result = blockReadPending_ ? FallbackBlock(lowerKey) : FallbackText(lowerKey);
    return result;
}

std::string LangUnit::FallbackText(std::string_view lowerKey) {
    std::string result;
    const int index = DefaultFileIndex();
    if (index < 0 || !ReadValue(fallbackLanguageFile_, index, lowerKey, result)) return result;
    if (blockReadPending_)
        blockReadPending_ = false;  // the block continuation reads on from the value line
    else
        fallbackLanguageFile_.Close();
    return result;
}

std::string LangUnit::FallbackBlock(std::string_view lowerKey) {
    const int index = DefaultFileIndex();
    if (index < 0) return {};
    blockReadPending_ = true;
    std::string result = FallbackText(lowerKey);
    if (FinishBlock(fallbackLanguageFile_, index, result)) fallbackLanguageFile_.Close();
    return result;
}

bool LangUnit::FinishBlock(LineReader& reader, int index, std::string& text) {
    text += kCrLf;
    if (!AppendBlockContinuation(reader, text)) {
        ShowFileError(index);
        return false;
    }
    DropFinalCrLf(text);
    return true;
}

std::string LangUnit::LookupTextBlock(std::string_view key) {
    if (languageIndex_ < 0) return {};
    blockReadPending_ = true;
    std::string result = LookupText(key);
    // Still pending: the text came from the active file (or its read failed), whose block goes on here.
    if (blockReadPending_) FinishBlock(activeLanguageFile_, languageIndex_, result);
    return result;
}

std::string LangUnit::FormatText(std::string_view key, const std::vector<std::string>& arguments) {
    return FillPlaceholders(LookupText(key), arguments);
}

std::string LangUnit::FormatTextBlock(std::string_view key, const std::vector<std::string>& arguments) {
    return FillPlaceholders(LookupTextBlock(key), arguments);
}

void LangUnit::ShowLocalizedError(const std::string& text) {
    platform_.dialogs.MessageBoxExA(text, state_.CaptionRussian, kErrorBoxStyle,
                                    static_cast<std::uint16_t>(static_cast<std::uint32_t>(languageId_) & 0xFFFFu));
}

}  // namespace tilo
