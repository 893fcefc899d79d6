#include "package/pending_replacements.h"

#include "core/text.h"
#include "package/install_embedded_file.h"
#include "platform/owned.h"

namespace tilo {
namespace {

// The UTF-16 unit at byte `at` of little-endian bytes.
std::uint32_t UnitAt(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// Paths are compared as Windows names them: letter case, forward slashes and doubled backslashes do not count.
void AppendNormalized(std::string& out, char c) {
    const char d = c == '/' ? '\\' : LowerAsciiChar(c);
    if (d != '\\' || out.empty() || out.back() != '\\') out += d;
}

std::string Normalized(const std::string& path) {
    std::string out;
    for (const char c : path) AppendNormalized(out, c);
    return out;
}

// A name of the value (UTF-16LE) as UTF-8, normalized.
std::string NormalizedUtf8(const std::string& utf16) {
    std::string out;
    const std::size_t units = utf16.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = UnitAt(utf16, 2 * i);
        const std::uint32_t next = i + 1 < units ? UnitAt(utf16, 2 * i + 2) : 0;
        if (code >= 0xD800 && code <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            AppendNormalized(out, static_cast<char>(code));
            continue;
        }
        // The lead byte (0xC0, 0xE0 or 0xF0 with the highest bits), then six bits a byte.
        const int following = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        out += static_cast<char>(((0xFF00 >> (following + 1)) & 0xFF) | (code >> (6 * following)));
        for (int shift = 6 * (following - 1); shift >= 0; shift -= 6)
            out += static_cast<char>(0x80 | ((code >> shift) & 0x3F));
    }
    return out;
}

// Newer Windows writes "*1" or "*2" before the "\??\" of a name (Wine and older Windows write none).
std::string_view WithoutMark(std::string_view name) {
    std::size_t digits = name.size() > 1 && name[0] == '*' ? 1 : 0;
    while (digits > 0 && digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits > 1) name.remove_prefix(digits);
    return name;
}

// The folder with its backslash; empty for a bare name.
std::string FolderOf(const std::string& path) { return std::string(path.data(), NameStart(path)); }

// Appends `what` and ": Windows error N" to a problem for the log.
void AppendWithError(std::string& problem, const char* what, std::uint32_t error) {
    problem += what;
    problem += ": Windows error ";
    AppendDigits(problem, error, 10);
}

// Why the value's bytes are no list that a rewrite keeps as it was; nullptr when they are one, its entries then
// in `entries` (after a failure, `entries` holds what was read up to it). Each entry is read in place, the last one
// of `entries`, from its source's first unit to its target's NUL.
const char* ReadList(std::uint32_t type, const std::string& bytes, std::vector<PendingRename>& entries) {
    if (type != kRegMultiSz) return "is not of type REG_MULTI_SZ";
    if (bytes.size() % 2 != 0) return "has an odd number of bytes";
    bool reading = false;   // the last entry has a source and is not complete
    bool inTarget = false;  // its source is complete
    bool ended = false;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t unit = UnitAt(bytes, i);
        if (ended) {
            if (unit != 0) return "holds data after the end of its list";
        } else if (unit != 0) {
            if (!reading) entries.emplace_back();
            reading = true;
            (inTarget ? entries.back().target : entries.back().source).append(bytes, i, 2);
        } else if (!inTarget) {
            inTarget = reading;
            ended = !inTarget;  // an empty source ends the list
        } else {
            reading = inTarget = false;
        }
    }
    if (!reading) return nullptr;
    return inTarget && entries.back().target.empty() ? "names a file without its target" : "ends inside a string";
}

// For each entry, the name (lower case) of our temporary file that it puts over `targetPath`; empty for every
// other entry, and for the one of the file `keepName`.
std::vector<std::string> OurNames(Platform& platform, const std::vector<PendingRename>& entries,
                                  const std::string& targetPath, std::string_view keepName = {}) {
    std::vector<std::string> ours(entries.size());
    constexpr std::string_view kNtPrefix = "\\??\\";
    std::string named(kNtPrefix);  // the target as the value names it
    named += Normalized(platform.system.ToUtf8(targetPath, kCpAcp));
    if (named.size() == kNtPrefix.size()) return ours;  // no target
    const std::size_t nameStart = NameStart(named);
    const std::string_view folder(named.data(), nameStart);
    const std::string_view targetName(named.data() + nameStart, named.size() - nameStart);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string replaced = NormalizedUtf8(entries[i].target);
        if (replaced.empty() || replaced[0] != '!' ||
            WithoutMark(std::string_view(replaced.data() + 1, replaced.size() - 1)) != named)
            continue;
        const std::string source = NormalizedUtf8(entries[i].source);
        std::string_view path = WithoutMark(source);
        if (!path.starts_with(folder)) continue;  // not in the target's folder
        path.remove_prefix(nameStart);
        std::string name(path);
        if (name.find('\\') == std::string::npos && IsTemporaryFileOf(name, targetName) && name != keepName)
            ours[i] = std::move(name);
    }
    return ours;
}

long WriteEntries(Platform& platform, const std::vector<PendingRename>& entries) {
    RegistryKey opened = 0;
    const long status =
        platform.registry.OpenKey(kHkeyLocalMachine, kSessionManagerKey, kKeyQueryValue | kKeySetValue, opened);
    if (status != kErrorSuccess) return status;
    const OwnedKey key(platform.registry, opened);
    if (entries.empty()) {
        // No value at all, as after a restart: nothing tells a restart is due on our account.
        const long deleted = platform.registry.DeleteValue(key.get(), kPendingRenamesValue);
        return deleted == kErrorFileNotFound ? kErrorSuccess : deleted;
    }
    return platform.registry.SetWideValue(key.get(), kPendingRenamesValue, kRegMultiSz,
                                          SerializePendingRenames(entries));
}

// Our entries of `targetPath` but the one of the file `keepName` go, with their files.
Cancellation CancelOurs(Platform& platform, std::vector<PendingRename>& entries, const std::string& targetPath,
                        std::string_view keepName) {
    Cancellation result;
    const std::vector<std::string> ours = OurNames(platform, entries, targetPath, keepName);
    // The entries that stay move up, in their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!ours[i].empty()) continue;
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
    }
    if (kept == entries.size()) return result;
    const int cancelled = static_cast<int>(entries.size() - kept);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    if (const long status = WriteEntries(platform, entries))
        AppendWithError(result.problem, "PendingFileRenameOperations cannot be written",
                        static_cast<std::uint32_t>(status));
    else
        result.cancelled = cancelled;
    // Even where the entry stays, a restart without its file has nothing to put over the package.
    std::string path = FolderOf(targetPath);
    const std::size_t folderLength = path.size();
    for (const std::string& name : ours) {
        if (name.empty()) continue;
        path.resize(folderLength);
        path += name;
        if (!platform.files.Delete(path) && platform.files.LastError() != kErrorFileNotFound) {
            if (!result.problem.empty()) result.problem += "; ";
            result.problem += path;
            AppendWithError(result.problem, " cannot be deleted", platform.files.LastError());
        }
    }
    return result;
}

}  // namespace

PendingRenames ParsePendingRenames(long status, std::uint32_t type, const std::string& bytes) {
    PendingRenames result;
    if (status == kErrorFileNotFound) {
        result.usable = true;
    } else if (status != kErrorSuccess) {
        AppendWithError(result.problem, "PendingFileRenameOperations cannot be read",
                        static_cast<std::uint32_t>(status));
    } else if (const char* why = ReadList(type, bytes, result.entries)) {
        result.entries.clear();  // what was left alone is not to be rewritten
        result.problem = "PendingFileRenameOperations ";
        result.problem += why;
    } else {
        result.usable = true;
    }
    return result;
}

std::string SerializePendingRenames(const std::vector<PendingRename>& entries) {
    std::string bytes;
    auto put = [&](const std::string& text) {
        bytes += text;
        bytes.append(2, '\0');
    };
    for (const PendingRename& entry : entries) {
        put(entry.source);
        put(entry.target);
    }
    bytes.append(2, '\0');
    return bytes;
}

PendingRenames ReadPendingRenames(Platform& platform) {
    RegistryKey opened = 0;
    std::uint32_t type = 0;
    std::string bytes;
    long status = platform.registry.OpenKey(kHkeyLocalMachine, kSessionManagerKey, kKeyQueryValue, opened);
    if (status == kErrorSuccess) {
        const OwnedKey key(platform.registry, opened);
        status = platform.registry.QueryWideValue(key.get(), kPendingRenamesValue, type, bytes);
    }
    return ParsePendingRenames(status, type, bytes);
}

std::vector<std::string> PendingTemporaryNames(Platform& platform, const PendingRenames& pending,
                                               const std::string& targetPath) {
    return OurNames(platform, pending.entries, targetPath);
}

RestartReplacement ReplaceAtRestart(Platform& platform, const std::string& besidePath,
                                    const std::string& targetPath) {
    RestartReplacement result;
    if (PendingRenames before = ReadPendingRenames(platform); !before.usable) {
        result.problem = std::move(before.problem);
        return result;
    }
    if (!platform.files.MoveWithFlags(besidePath, targetPath, kMoveFileDelayUntilReboot | kMoveFileReplaceExisting)) {
        AppendWithError(result.problem, "MoveFileEx cannot schedule the replacement", platform.files.LastError());
        return result;
    }
    result.scheduled = true;
    PendingRenames after = ReadPendingRenames(platform);
    if (!after.usable) {
        result.problem = "earlier replacements stay: ";
        result.problem += after.problem;
        return result;
    }
    const std::size_t nameStart = NameStart(besidePath);
    std::string keep(besidePath.data() + nameStart, besidePath.size() - nameStart);
    LowerAsciiInPlace(keep);
    Cancellation earlier = CancelOurs(platform, after.entries, targetPath, keep);
    result.earlierCancelled = earlier.cancelled;
    result.problem = std::move(earlier.problem);
    return result;
}

Cancellation CancelPendingReplacements(Platform& platform, const std::string& targetPath) {
    PendingRenames pending = ReadPendingRenames(platform);
    if (!pending.usable) return {0, std::move(pending.problem)};
    return CancelOurs(platform, pending.entries, targetPath, {});
}

}  // namespace tilo
