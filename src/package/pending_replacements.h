#pragma once
// Replacements of the package that wait for the next restart: pairs in Session Manager's
// PendingFileRenameOperations, a REG_MULTI_SZ of (source, target) in "\??\" form, where an empty target deletes
// the source and a target after "!" is replaced. Ours have one of our temporary files beside the package as
// source and the package, to be replaced, as target. Every other entry is another program's and stays as it
// was, in its place.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tilo {

inline constexpr char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr char kPendingRenamesValue[] = "PendingFileRenameOperations";

// Each name as the value holds it: UTF-16LE bytes without the NUL, kept as they are for a rewrite.
struct PendingRename {
    std::string source;
    std::string target;
};

struct PendingRenames {
    bool usable = false;
    std::string problem;  // why the value is left alone, for the log; empty when usable
    std::vector<PendingRename> entries;
};

// The value as RegQueryValueExW gave it (its status, type and raw bytes). Anything that a rewrite could
// change in meaning makes it unusable: another type, an odd length, a string without its NUL, a source
// without a target, data after the list's end.
PendingRenames ParsePendingRenames(long status, std::uint32_t type, const std::string& bytes);
// The bytes of the value that holds `entries`: each string with its NUL, then one more NUL.
std::string SerializePendingRenames(const std::vector<PendingRename>& entries);

PendingRenames ReadPendingRenames(Platform& platform);

// The names (lower case) of our temporary files beside `targetPath` that pending replacements name, one for each
// entry (empty for the entries that are not ours): a clean-up of stale files must leave those files.
std::vector<std::string> PendingTemporaryNames(Platform& platform, const PendingRenames& pending,
                                               const std::string& targetPath);

struct RestartReplacement {
    bool scheduled = false;
    std::string problem;  // why it was not scheduled, or what was left undone besides; empty when all went well
    int earlierCancelled = 0;
};

// `besidePath`, complete and flushed, replaces `targetPath` at the next restart; earlier replacements of ours
// are cancelled and their files deleted, so one restart installs this run's package and leaves nothing behind.
// Not scheduled (and `besidePath` untouched) when the value cannot be read safely or MoveFileEx fails.
RestartReplacement ReplaceAtRestart(Platform& platform, const std::string& besidePath, const std::string& targetPath);

struct Cancellation {
    int cancelled = 0;
    std::string problem;  // what could not be done, for the log
};

// After `targetPath` was installed directly: our pending replacements of it are cancelled and their files
// deleted, so a restart never puts an older package over it.
Cancellation CancelPendingReplacements(Platform& platform, const std::string& targetPath);

}  // namespace tilo
