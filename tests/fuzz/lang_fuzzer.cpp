// libFuzzer target for the language files: arbitrary bytes as the host's language files, read by the line
// reader (checked against a plain model of the format) and by the language module's loading and lookups in
// the fake Windows, with read failures on demand. Any crash, sanitizer report, hang, disagreement with the
// model, leaked file handle or open registry key stops the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/shared_state.h"
#include "fake/fake_windows.h"
#include "lang/entry_format.h"
#include "lang/integer_text.h"
#include "lang/lang_unit.h"
#include "lang/line_reader.h"
#include "lang/placeholders.h"

namespace tilo {
namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "lang_fuzzer: %s\n", what);
    std::abort();
}
void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ---------------------------------------------------------------- models of the format, written plainly

std::vector<std::string> ModelLines(std::string_view bytes) {
    if (const auto stop = bytes.find('\x1A'); stop != std::string_view::npos) bytes = bytes.substr(0, stop);
    std::vector<std::string> lines;
    std::string line;
    bool any = false;
    for (const char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
            continue;
        }
        any = true;
        if (c != '\r') line += c;
    }
    if (any) lines.push_back(line);
    return lines;
}

bool ModelStartsWith(const std::string& line, std::string_view lowerPrefix) {
    if (line.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (Lower(line[i]) != lowerPrefix[i]) return false;
    return true;
}

// The header test as the format states it: trim, lower, the first occurrence of key + "]" at the second place.
bool ModelIsHeader(const std::string& line, const std::string& lowerKey) {
    if (line.empty() || line[0] != '[') return false;
    std::size_t begin = 0, end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
    std::string trimmed = line.substr(begin, end - begin);
    for (char& c : trimmed) c = Lower(c);
    return trimmed.find(lowerKey + "]") == 1;
}

std::optional<std::int32_t> ModelInteger(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int base = 10;
    if (text.substr(i, 1) == "$" || text.substr(i, 1) == "x" || text.substr(i, 1) == "X") base = 16, i += 1;
    else if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X") base = 16, i += 2;
    if (i == text.size()) return std::nullopt;
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > limit) return std::nullopt;  // it only grows from here
    }
    const auto low = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - low : low);
}

// ---------------------------------------------------------------- the reader against the model

const std::string kPath = "C:\\Tilo\\language\\english.lng";

void CheckReader(const std::string& bytes, std::uint32_t chunk, const std::vector<std::string>& prefixes) {
    const std::vector<std::string> model = ModelLines(bytes);
    fake::FakeWindows windows;
    windows.files.AddFile(kPath, bytes);
    {
        LineReader reader(windows.files, chunk);
        Check(reader.Open(kPath), "open");
        std::string line;
        for (const auto& expected : model) {
            Check(reader.NextLine(line) == LineRead::Line, "a line is missing");
            Check(line == expected, "a line differs from the model");
        }
        Check(reader.NextLine(line) == LineRead::End, "a line too many");
    }
    // Prefix searches mixed with plain lines, each against the model.
    for (const auto& prefix : prefixes) {
        LineReader reader(windows.files, chunk);
        Check(reader.Open(kPath), "open");
        std::string line;
        std::size_t next = 0;
        for (int round = 0; round < 4; ++round) {
            std::size_t found = next;
            while (found < model.size() && !ModelStartsWith(model[found], prefix)) ++found;
            const LineRead read = reader.NextLineStartingWith(prefix, line);
            if (found == model.size()) {
                Check(read == LineRead::End, "the search found a line the model has not");
                break;
            }
            Check(read == LineRead::Line, "the search missed a line");
            Check(line == model[found], "the search found another line");
            next = found + 1;
            if (next < model.size()) {
                Check(reader.NextLine(line) == LineRead::Line && line == model[next], "the line after a match");
                ++next;
            }
        }
    }
    Check(windows.files.OpenHandleCount() == 0, "a reader left its file open");
}

void CheckLineRules(const std::vector<std::string>& lines, const std::vector<std::string>& keys) {
    std::size_t checked = 0;
    for (const auto& line : lines) {
        if (++checked > 64) break;
        for (const auto& key : keys)
            Check(IsHeaderLine(line, key) == ModelIsHeader(line, key), "the header test differs from the rule");
        Check(ConvertInteger(line) == ModelInteger(line), "the integer conversion differs from the rule");
    }
}

// ---------------------------------------------------------------- the module in the fake Windows

std::string Header(const std::string& name, const std::string& code) {
    return "[progname]\r\n" + name + "\r\n\r\n[ProgDescr0]\r\nd\r\n\r\n[langcharset]\r\n0\r\n\r\n[langcode]\r\n" + code +
           "\r\n\r\n[langname]\r\nn\r\n\r\n[langver]\r\n1\r\n\r\n";
}

void CheckText(const std::string& text) {
    Check(text.find('\x1A') == std::string::npos, "a text holds Ctrl-Z");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') Check(i > 0 && text[i - 1] == '\r', "a text holds a LF without CR");
        if (text[i] == '\r') Check(i + 1 < text.size() && text[i + 1] == '\n', "a text holds a CR without LF");
    }
}

void CheckModule(const std::vector<std::string>& files, std::uint8_t flags, std::uint32_t failAt,
                 const std::string& key, const std::vector<std::string>& arguments) {
    static const char* const kNames[] = {"english.lng", "russian.lng", "zz.lng"};
    fake::FakeWindows windows;
    SharedState state;
    state.HostName = "Tilo";
    state.HostFolder = "C:\\Tilo\\";
    state.CaptionEnglish = "Tilo update";
    state.UserLocaleId = (flags & 1) ? 1049 : 1033;
    state.RussianLocale = (flags & 1) != 0;
    state.SharedRegistry.emplace(windows.registry, kKeyAllAccess);
    windows.files.AddDirectory("C:\\Tilo\\language");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string header = (flags & 0x40) ? Header(kNames[i], i == 2 ? "1033" : "1049") : "";
        windows.files.AddFile(state.HostFolder + "language\\" + kNames[i], header + files[i]);
    }
    if (flags & 2) windows.registry.SetString(kHkeyCurrentUser, "Software\\Vesk's\\Tilo", "LangFile", "zz.lng");
    if (flags & 4) windows.files.FailReadAt(state.HostFolder + "language\\zz.lng", failAt);
    if (flags & 8) windows.files.FailOpen(state.HostFolder + "language\\russian.lng");
    {
        LangUnit lang(windows.platform, state);
        bool loaded = false;
        try {
            loaded = lang.LoadLanguage();
        } catch (const NumberFormatError&) {
        } catch (const RegistryError&) {
        }
        Check(windows.registry.OpenKeyCount() == 0, "the settings key was left open");
        if (loaded) {
            Check(lang.LanguageIndex() >= 0, "loaded without an active file");
            CheckText(lang.LookupTextBlock("noright"));
            CheckText(lang.FormatTextBlock("filecantopen", {"C:\\Tilo\\mavu.3bs"}));
            CheckText(lang.LookupText("soundquest"));
            CheckText(lang.FormatTextBlock("olderfilever", {"mavu.3bs"}));
            CheckText(lang.FormatTextBlock("installask", arguments));
            CheckText(lang.FormatText("installdone", arguments));
            CheckText(lang.LookupText(key));
            CheckText(lang.LookupTextBlock(key));
            CheckText(lang.FormatText(key, arguments));
            CheckText(lang.LookupText("asktorun"));
            lang.ShowLocalizedError(lang.LookupTextBlock("badinstaller"));
        }
    }
    Check(windows.files.OpenHandleCount() == 0, "the module left a file open");
    if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) Fail("the fake Windows saw a misuse");
}

// Splits the body into up to three files at the byte 0xFF.
std::vector<std::string> SplitFiles(std::string_view body) {
    std::vector<std::string> files;
    while (files.size() < 2) {
        const auto mark = body.find('\xFF');
        if (mark == std::string_view::npos) break;
        files.emplace_back(body.substr(0, mark));
        body.remove_prefix(mark + 1);
    }
    files.emplace_back(body);
    return files;
}

}  // namespace
}  // namespace tilo

// Once per run, before the inputs: a ten-megabyte single line in each place of a file, for the reader, the
// header search and the module (too slow under the sanitizers to be one input among thousands).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace tilo;
    std::string line = "[progname] and then";
    while (line.size() < (10u << 20)) line += " many words\r of a line that has no end [noright]";
    CheckReader(line, LineReader::kDefaultChunk, {"[", "[progname]", "[noright]", "many"});
    CheckModule({line, "[noright]\r\n" + line + "\r\nnext\r\n", line}, 0x40, 0, "noright", {"a", "b"});
    CheckModule({"[noright]\r\n" + line, line, "[progname]\r\n"}, 0x47, 1u << 20, "progname", {"a"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilo;
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    const std::uint8_t shape = data[1];
    const std::uint32_t failAt = static_cast<std::uint32_t>(data[2]) * 61 + data[3];
    std::vector<std::string> files = SplitFiles(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4));

    // Now and then a larger file from a small input: repeated to a quarter of a megabyte.
    if ((shape & 0xFC) == 0xA8 && !files[0].empty()) {
        std::string big;
        while (big.size() < (1u << 18)) big += files[0];
        files[0] = std::move(big);
    }

    const std::string key = LowerAscii(files.size() > 1 ? files[1].substr(0, 8) : "noright");
    std::vector<std::string> prefixes = {"[", "[progname]", "[langcode]", "[" + key + "]", "la", key};
    static const std::uint32_t kChunks[] = {1, 2, 3, 7, 16, 61, 4096, LineReader::kDefaultChunk};
    const std::uint32_t chunk = files[0].size() > 100000 ? LineReader::kDefaultChunk : kChunks[shape & 7];
    CheckReader(files[0], chunk, prefixes);
    if (files[0].size() <= 100000) {
        CheckLineRules(ModelLines(files[0]), {"progname", "langcode", key, ""});
    }

    // Arguments are texts of the program: no line ends in them.
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < files.size(); ++i) {
        std::string argument = files[i].substr(0, 32);
        for (char& c : argument)
            if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
        arguments.push_back(argument);
    }
    const std::string text = files[0].substr(0, 256);
    const std::string filled = FillPlaceholders(text, arguments);
    if (arguments.empty() || text.find("%1") == std::string::npos) Check(filled == text, "filled without a %1");

    CheckModule(files, flags, failAt, key, arguments);
    return 0;
}
