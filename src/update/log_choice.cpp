#include "update/log_choice.h"

#include <string_view>

#include "core/text.h"
#include "core/windows_error.h"

namespace tilo {
namespace {

// The file's name as Windows takes it: the last part of the path, without a stream (":name" or "::$DATA") and
// without the trailing dots and blanks that Windows drops, in lower case.
std::string NameAsOpened(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name(path.data() + nameStart, path.size() - nameStart);
    // "C:name" names a file in drive C's current folder; after the drive, a colon begins a stream.
    const auto colon = name.find(':', name.size() >= 2 && name[1] == ':' ? 2 : 0);
    if (colon != std::string::npos) name.resize(colon);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    LowerAsciiInPlace(name);
    return name;
}

// Why `path` may not be a log file, nullptr when it may: a name of the kinds that the update reads or writes or
// runs (the package "*.3bs", its temporary and pending files "~*.tmp", language files "*.lng", programs "*.exe",
// among them tilo.exe and the updater itself). Kinds, not names, so that a short 8.3 name or a trailing dot
// reaches the same answer.
const char* WhyNotALogFile(const std::string& path) {
    const std::string name = NameAsOpened(path);
    if (name.ends_with(".3bs")) return "the update writes package files of this kind (.3bs)";
    if (name.starts_with('~') && name.ends_with(".tmp")) return "the update writes temporary files of this kind";
    if (name.ends_with(".lng")) return "the update reads language files of this kind (.lng)";
    if (name.ends_with(".exe")) return "it is a program (.exe), such as tilo.exe or the updater itself";
    return nullptr;
}

}  // namespace

void ChooseLogFile(Platform& platform, RunLog& log, const CommandLine& commandLine) {
    if (!commandLine.logPath) {
        if (commandLine.quiet) log.WriteToDefaultFile();
        return;
    }
    const std::string fallback = DefaultLogPath(platform.processes);
    const std::string& path = commandLine.logPath->empty() ? fallback : *commandLine.logPath;
    std::string line = "The log file \"" + path;
    line += "\" ";
    if (const char* why = WhyNotALogFile(path)) {
        line += "is not written: ";
        line += why;
        log.Add(line);
    } else if (log.WriteTo(path)) {
        return;
    } else if (log.Choice().refusal == LogFileRefusal::None) {  // a refused file is explained by the log itself
        line += "cannot be written (";
        AppendWindowsError(line, platform.system, log.Choice().error);
        line += ')';
        log.Add(line);
    }
    if (path == fallback) return;
    line = "The log goes to the default file \"";
    line += fallback;
    line += "\" instead";
    log.Add(line);
    log.WriteTo(fallback);
}

}  // namespace tilo
