#include "core/logged_dialogs.h"

#include "core/text.h"

namespace tilo {
namespace {

constexpr std::uint32_t kMbTypeMask = 0x0000000Fu;
constexpr std::uint32_t kMbYesNo = 0x00000004u;

void AppendAnswerName(std::string& line, int answer) {
    switch (answer) {
    case kIdOk: line += "OK"; return;
    case kIdYes: line += "Yes"; return;
    case kIdNo: line += "No"; return;
    }
    AppendDecimal(line, answer);
}

}  // namespace

int LoggedDialogs::Box(const std::string& text, const std::string& caption, std::uint32_t style,
                       std::uint32_t codePage, FunctionRef<int()> show) {
    const bool question = (style & kMbTypeMask) == kMbYesNo;
    // "/quiet" settles it without asking user32 about the station. A station that nobody sees keeps the log in
    // its file, for someone to read later.
    const bool unseen = !quiet_ && !station_.IsVisible();
    if (unseen) log_.WriteToDefaultFile();
    const bool shown = !quiet_ && !unseen;
    std::string line = shown ? "Showing " : "Not shown ";
    line += question ? "question [" : "box [";
    line += caption;
    line += "] ";
    line += text;
    if (!shown && question) line += " -> counts as No";
    log_.Add(line, codePage);
    if (!shown) return question ? kIdNo : kIdOk;
    const int answer = show();
    line = "Answered: ";
    AppendAnswerName(line, answer);
    log_.Add(line);
    return answer;
}

int LoggedDialogs::MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) {
    return Box(text, caption, style, kCpAcp, [&] { return shown_.MessageBoxA(text, caption, style); });
}

// A box in a language is written in that language's ANSI code page (the Russian texts in Windows-1251).
int LoggedDialogs::MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                                 std::uint16_t language) {
    return Box(text, caption, style, system_.AnsiCodePageOf(language),
               [&] { return shown_.MessageBoxExA(text, caption, style, language); });
}

}  // namespace tilo
