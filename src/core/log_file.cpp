#include "core/log_file.h"

#include "core/accounts.h"
#include "core/text.h"
#include "core/windows_error.h"

namespace tilo {
namespace {

// Appending, and reading what the checks need: the attributes and link count, and the owner.
constexpr std::uint32_t kLogAccess = kFileAppendData | kFileReadAttributes | kReadControl;
// Others may read the log and append to it meanwhile (several runs may share one file).
constexpr std::uint32_t kLogShare = kFileShareRead | kFileShareWrite;
// The last part of the path is opened itself, never followed as a link, and a pipe's server cannot act as us.
constexpr std::uint32_t kLogFlags =
    kFileAttributeNormal | kFileFlagOpenReparsePoint | kSecuritySqosPresent | kSecurityIdentification;

// "a pipe", "a character device", "of file type 5".
void AppendFileType(std::string& text, std::uint32_t type) {
    switch (type) {
    case kFileTypeChar: text += "a character device"; return;
    case kFileTypePipe: text += "a pipe"; return;
    }
    text += "of file type ";
    AppendDigits(text, type, 10);
}

// Why the open file may not take the log, or None.
LogFileRefusal Check(Platform& platform, FileHandle file, bool existed, std::string& why) {
    Files& files = platform.files;
    const std::uint32_t type = files.Type(file);
    if (type != kFileTypeDisk) {
        why = "it is ";
        AppendFileType(why, type);
        why += ", not a file on a disk";
        return LogFileRefusal::NotADiskFile;
    }
    FileInformation information;
    if (!files.Information(file, information)) {
        why = "its attributes cannot be read (";
        AppendWindowsError(why, platform.system, files.LastError());
        why += ')';
        return LogFileRefusal::Unreadable;
    }
    if (information.attributes & kFileAttributeReparsePoint) {
        why = "it is a link (a reparse point)";
        return LogFileRefusal::ReparsePoint;
    }
    if (information.links != 1) {
        why = "it has ";
        AppendDigits(why, information.links, 10);
        why += " links";
        return LogFileRefusal::SeveralLinks;
    }
    // A file this open made is the updater's own; one that was there may have been planted for a privileged run.
    if (!existed || !RunsPrivileged(platform.session)) return LogFileRefusal::None;
    const std::string owner = files.OwnerSid(file);
    if (owner.empty()) {
        why = "its owner cannot be read (";
        AppendWindowsError(why, platform.system, files.LastError());
        why += ')';
        return LogFileRefusal::Unreadable;
    }
    if (owner == kSystemSid || owner == kAdministratorsSid || owner == platform.session.TokenUserSid())
        return LogFileRefusal::None;
    why = "it is owned by ";
    why += owner;
    return LogFileRefusal::ForeignOwner;
}

// A file that an open gave: checked, and let go when it fails. `choice` is set anew.
OpenedLogFile OpenChecked(Platform& platform, const std::string& path, std::uint32_t disposition,
                          LogFileChoice& choice) {
    Files& files = platform.files;
    OpenedLogFile opened;
    choice.named = path;
    choice.written.clear();
    choice.refusal = LogFileRefusal::None;
    choice.why.clear();
    opened.file = OwnedFile(files, files.Open(path, kLogAccess, kLogShare, disposition, kLogFlags));
    choice.error = files.LastError();
    if (!opened.file) return opened;
    opened.isNew = choice.error != kErrorAlreadyExists;
    choice.error = 0;
    choice.refusal = Check(platform, opened.file.get(), !opened.isNew, choice.why);
    if (choice.refusal != LogFileRefusal::None)
        opened.file.reset();
    else
        choice.written = path;
    return opened;
}

}  // namespace

std::string LogPathBeside(const std::string& path, const LocalTime& time, std::uint32_t processId) {
    const std::size_t nameStart = path.find_last_of("\\/:") + 1;  // 0 when the path is a bare name
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    std::string beside(path.data(), dot);
    // "-20261212-090507-4711": a dash before the date, the time and the process id.
    for (std::size_t i = 0; i < 6; ++i) {
        if (i % 3 == 0) beside += '-';
        AppendDigits(beside, time.*kLocalTimeFields[i], 10, i == 0 ? 4 : 2);
    }
    beside += '-';
    AppendDigits(beside, processId, 10);
    beside.append(path, dot);
    return beside;
}

OpenedLogFile OpenLogFile(Platform& platform, const std::string& path, LogFileChoice& choice) {
    // One open that makes the file or finds it, so nobody can put one in place between a test and the open.
    OpenedLogFile opened = OpenChecked(platform, path, kOpenAlways, choice);
    const LogFileRefusal refusal = choice.refusal;
    if (opened.file || refusal == LogFileRefusal::None || refusal == LogFileRefusal::NotADiskFile) return opened;
    // A name of this run's own, made new: whatever is already there under it is left alone. Of its open only the
    // path written is kept.
    LogFileChoice beside;
    OpenedLogFile fresh = OpenChecked(
        platform, LogPathBeside(path, platform.system.Now(), platform.system.ProcessId()), kCreateNew, beside);
    if (!fresh.file) return opened;
    opened.file = std::move(fresh.file);
    opened.isNew = true;
    choice.written = std::move(beside.written);
    return opened;
}

}  // namespace tilo
