#pragma once
// Opening a run log file so that nothing another user planted is written through: the updater runs elevated
// or as SYSTEM, and the default log lies in a folder where every user may create files. The last part of the
// path is never followed as a link; what is written is a disk file with one name, and, where the updater is
// privileged and the file was there before, one that its own account, SYSTEM or Administrators owns. A file
// that fails is never written: the log goes to a new file beside it, made for this run, or nowhere.
#include <cstdint>
#include <string>

#include "platform/owned.h"
#include "platform/platform.h"

namespace tilo {

// Why the file named was not written.
enum class LogFileRefusal {
    None,          // it was written, or it could not be opened at all (see `error`)
    NotADiskFile,  // a pipe, a device or a console: nothing to be beside, so no log file
    ReparsePoint,  // a symbolic link or another reparse point
    SeveralLinks,  // a hard link of a file that has other names
    ForeignOwner,  // there before, and owned by an account that may not steer a privileged run
    Unreadable,    // its type, links or owner cannot be read
};

struct LogFileChoice {
    std::string named;    // the path asked for
    std::string written;  // the file that takes the lines: the one named, one beside it, or empty for none
    LogFileRefusal refusal = LogFileRefusal::None;
    std::string why;         // the refusal in words ("2 links", "owned by S-1-5-21-..."), empty without one
    std::uint32_t error = 0;  // the Windows error where the file named could not be opened
};

struct OpenedLogFile {
    OwnedFile file;
    bool isNew = false;  // made by this open: it needs the UTF-8 mark
};

// Opens `path` for the log; `choice` is set anew to what became of it.
OpenedLogFile OpenLogFile(Platform& platform, const std::string& path, LogFileChoice& choice);

// The fields of a local time from the year down to the millisecond, for the stamps of the log's lines and the
// name of a file beside the log.
inline constexpr std::uint16_t LocalTime::*kLocalTimeFields[] = {
    &LocalTime::year, &LocalTime::month, &LocalTime::day, &LocalTime::hour, &LocalTime::minute, &LocalTime::second,
    &LocalTime::milliseconds};

// "C:\Temp\tilo-update-20261212-090507-4711.log" for "C:\Temp\tilo-update.log" at that time in process 4711.
std::string LogPathBeside(const std::string& path, const LocalTime& time, std::uint32_t processId);

}  // namespace tilo
