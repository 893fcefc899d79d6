#pragma once
// The run log: one line per event, each with the local time to the millisecond and the process id, kept in
// memory from the start of the run and appended (UTF-8) to a file once one is chosen. A log that cannot be
// written is dropped quietly: it never stops or changes the update.
#include <cstdint>
#include <string>
#include <vector>

#include "core/log_file.h"
#include "platform/owned.h"
#include "platform/platform.h"

namespace tilo {

inline constexpr char kLogFileName[] = "tilo-update.log";

class RunLog {
public:
    explicit RunLog(Platform& platform) : platform_(platform) {}

    // One event; `text` is in `codePage` (CP_ACP by default) and may span lines, which are joined with " | ".
    void Add(const std::string& text, std::uint32_t codePage = kCpAcp);
    // A fixed text in ASCII: its string is made here once, not at each of the many callers.
    void Add(const char* text);
    // Appends every line so far to the file at `path` and each later line as it comes. Once a file takes the
    // lines, later choices change nothing; after one that took none, the next choice is tried (the fallback to
    // the default file), the same path not twice. A file that OpenLogFile refuses gives way to a new one beside
    // it, or to none, and the log says so; false when no file takes the lines (they stay in memory).
    bool WriteTo(const std::string& path);
    // What became of the file chosen.
    const LogFileChoice& Choice() const { return choice_; }
    // %TEMP%\tilo-update.log (or %TMP%), unless a file takes the lines already.
    void WriteToDefaultFile();
    bool FileChosen() const { return chosen_; }
    const std::string& Path() const { return choice_.written; }
    // The lines as written, UTF-8, without their line ends.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Append(const std::string& line);

    Platform& platform_;
    std::vector<std::string> lines_;
    bool chosen_ = false;
    LogFileChoice choice_;
    OwnedFile file_;
};

// "C:\Temp\tilo-update.log" from TEMP, else TMP; empty when neither is set.
std::string DefaultLogPath(Processes& processes);

}  // namespace tilo
