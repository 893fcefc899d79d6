#include "core/run_log.h"

#include <iterator>

#include "core/text.h"

namespace tilo {
namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// "2026-12-12 09:05:07.042 [4711] ": the local time to the millisecond and the process id.
std::string Stamp(SystemQueries& system) {
    const LocalTime now = system.Now();
    // Each field's width in digits and the character after it.
    static constexpr char kLayout[] = "4-2-2 2:2:2.3 ";
    std::string stamp;
    for (std::size_t i = 0; i < std::size(kLocalTimeFields); ++i) {
        AppendDigits(stamp, now.*kLocalTimeFields[i], 10, static_cast<std::size_t>(kLayout[2 * i] - '0'));
        stamp += kLayout[2 * i + 1];
    }
    stamp += '[';
    AppendDigits(stamp, system.ProcessId(), 10);
    stamp += "] ";
    return stamp;
}

// One event, one line: the breaks inside a text (a box's lines) become " | ".
std::string OneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line += " | ";
    }
    return line;
}

bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string DefaultLogPath(Processes& processes) {
    for (const char* name : {"TEMP", "TMP"}) {
        std::string folder = processes.EnvironmentVariable(name, 32768);
        if (folder.empty()) continue;
        AddTrailingBackslash(folder);
        return folder + kLogFileName;
    }
    return {};
}

void RunLog::Add(const std::string& text, std::uint32_t codePage) {
    std::string line = Stamp(platform_.system);
    const std::string event = OneLine(text);
    // ASCII is UTF-8 already; anything else is converted from the code page it was written in.
    if (IsAscii(event)) {
        line += event;
    } else if (const std::string utf8 = platform_.system.ToUtf8(event, codePage); !utf8.empty()) {
        line += utf8;
    } else {
        line += "(text in code page ";
        AppendDigits(line, codePage, 10);
        line += " that does not convert)";
    }
    lines_.push_back(line);  // copied, not moved: the program then carries one way for a vector of strings to grow
    if (file_) Append(lines_.back());
}

void RunLog::Add(const char* text) { Add(std::string(text)); }

bool RunLog::WriteTo(const std::string& path) {
    if (file_) return true;
    // A file that failed fails again: it is not tried twice.
    if (chosen_ && path == choice_.named) return false;
    chosen_ = true;
    if (path.empty()) {
        choice_ = LogFileChoice{};  // named: the empty path
        return false;
    }
    OpenedLogFile opened = OpenLogFile(platform_, path, choice_);
    if (choice_.refusal != LogFileRefusal::None) {
        std::string refused = "The log file \"" + path;
        refused += "\" is not written: ";
        refused += choice_.why;
        if (!choice_.written.empty()) {
            refused += "; the log goes to \"";
            refused += choice_.written;
            refused += "\" instead";
        }
        Add(refused);
    }
    file_ = std::move(opened.file);
    if (!file_) return false;
    if (opened.isNew) {
        // Marks the file as UTF-8 for editors that would otherwise read it in the ANSI code page.
        std::uint32_t written = 0;
        platform_.files.Write(file_.get(), kUtf8ByteOrderMark, 3, written);
    }
    for (const std::string& line : lines_) Append(line);
    return static_cast<bool>(file_);
}

void RunLog::WriteToDefaultFile() {
    if (!file_) WriteTo(DefaultLogPath(platform_.processes));
}

void RunLog::Append(const std::string& line) {
    const std::string record = line + "\r\n";
    std::uint32_t written = 0;
    // One write per line, so that lines of runs sharing the file never interleave; a failure ends the file.
    if (!platform_.files.Write(file_.get(), record.data(), static_cast<std::uint32_t>(record.size()), written) ||
        written != record.size())
        file_.reset();
}

}  // namespace tilo
