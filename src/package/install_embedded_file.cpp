#include "package/install_embedded_file.h"

#include <algorithm>

#include "core/in_use_wait.h"
#include "core/text.h"
#include "package/pending_replacements.h"
#include "platform/owned.h"

namespace tilo {
namespace {

constexpr std::uint32_t kWriteChunk = 1u << 20;
constexpr int kRunLetters = 8;
constexpr int kTemporaryNameTries = 16;
constexpr std::uint32_t kErrorResourceNameNotFound = 1814;

std::string RunLetters(PseudoRandom& random) {
    std::string letters;
    for (int i = 0; i < kRunLetters; ++i) letters += static_cast<char>('a' + random.Next(26));
    return letters;
}

// `names` are in lower case already.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& held : names)
        if (EqualLowered(held, name)) return true;
    return false;
}

// What runs that were killed left behind. A run that is writing holds its file open, so the exclusive open
// fails and the file stays; a file that nobody holds goes when the handle closes. A link of that name, which a
// user may plant in a folder they can write, goes itself: it is opened as the link, never followed to a file
// that the elevated updater would delete. A folder of that name is left alone (and cannot be opened as a file).
// A file that a pending replacement names (`pending`, lower case) waits for the restart.
void RemoveStaleTemporaryFiles(Files& files, const std::string& targetPath, const std::vector<std::string>& pending) {
    const std::size_t nameStart = NameStart(targetPath);
    const std::string_view targetName(targetPath.data() + nameStart, targetPath.size() - nameStart);
    // The folder's "~NAME*.tmp", then each file found in the folder.
    std::string path = targetPath;
    path.insert(nameStart, 1, '~');
    path += "*.tmp";
    for (const DirectoryEntry& entry : files.List(path)) {
        if ((entry.attributes & kFileAttributeDirectory) || !IsTemporaryFileOf(entry.name, targetName)) continue;
        if (Holds(pending, entry.name)) continue;
        path.resize(nameStart);
        path += entry.name;
        const OwnedFile stale(files, files.Open(path, kDelete, 0, kOpenExisting,
                                                kFileFlagDeleteOnClose | kFileFlagOpenReparsePoint));
    }
}

// A new file of this run's own, held from its creation until it has replaced the target. It shares only
// deletion: MoveFileEx may rename it while it is held, and another run's clean-up cannot take it.
OwnedFile CreateTemporaryFile(Files& files, PseudoRandom& random, const std::string& targetPath, std::string& path) {
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        path = TemporaryPathFor(targetPath, RunLetters(random));
        // A link planted under the name is never followed: the name counts as taken.
        OwnedFile file(files, files.Open(path, kGenericWrite, kFileShareDelete, kCreateNew,
                                         kFileAttributeNormal | kFileFlagOpenReparsePoint));
        if (file || files.LastError() != kErrorFileExists) return file;
    }
    return {};
}

bool WriteAll(Files& files, FileHandle file, const std::uint8_t* data, std::uint32_t size) {
    while (size > 0) {
        std::uint32_t written = 0;
        const std::uint32_t chunk = std::min(size, kWriteChunk);
        if (!files.Write(file, data, chunk, written) || written != chunk) return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

// Windows answers a replacement with ERROR_ACCESS_DENIED both while someone holds the target open and where no
// wait can help: a folder in the way, a read-only file, missing rights. Opening the target for deletion tells
// them apart: a holder refuses it with a sharing violation, missing rights with access denied.
bool MayBeHeldByAnother(Files& files, const std::string& target, std::uint32_t error) {
    if (error == kErrorSharingViolation || error == kErrorLockViolation) return true;
    if (error != kErrorAccessDenied) return false;
    const std::uint32_t attributes = files.Attributes(target);
    if (attributes == kInvalidFileAttributes) return true;  // gone in between: the next attempt tells
    if (attributes & (kFileAttributeDirectory | kFileAttributeReadOnly)) return false;
    const OwnedFile probe(files, files.Open(target, kDelete, kFileShareRead | kFileShareWrite | kFileShareDelete,
                                            kOpenExisting, kFileAttributeNormal));
    // An open that succeeds: a holder that shares deletion, or a mapped file; both let go in time.
    return probe || files.LastError() == kErrorSharingViolation || files.LastError() == kErrorLockViolation;
}

// Fills in the outcome, the attempts and the error of the last one.
void ReplaceTarget(Platform& platform, const std::string& from, const std::string& to,
                   const RefusedReplacement& onRefused, InstallResult& result) {
    while (true) {
        ++result.attempts;
        if (platform.files.MoveReplacing(from, to)) {
            result.outcome = InstallOutcome::Installed;
            result.error = 0;
            return;
        }
        result.error = platform.files.LastError();
        if (!MayBeHeldByAnother(platform.files, to, result.error)) return;
        if (result.attempts == kInUseAttempts) {
            result.outcome = InstallOutcome::TargetLocked;
            return;
        }
        if (onRefused) onRefused(result.attempts, result.error);
        platform.system.Sleep(kInUsePauseMs);
    }
}

// The update was asked for, so a read-only package is replaced all the same; when the replacement fails, the
// attribute is put back with the old file. A link (a reparse point) keeps its attributes: setting them by its
// path may reach the file it points to, which whoever made the link chose; a read-only link is not replaced.
class ReadOnlyLifted {
public:
    ReadOnlyLifted(Files& files, const std::string& path)
        : files_(files), path_(path), attributes_(files.Attributes(path)) {
        lifted_ = attributes_ != kInvalidFileAttributes && (attributes_ & kFileAttributeReadOnly) &&
                  !(attributes_ & (kFileAttributeDirectory | kFileAttributeReparsePoint)) &&
                  files_.SetAttributes(path_, attributes_ & ~kFileAttributeReadOnly);
    }
    void PutBack() {
        if (lifted_) files_.SetAttributes(path_, attributes_);
    }

private:
    Files& files_;
    const std::string& path_;
    std::uint32_t attributes_;
    bool lifted_ = false;
};

InstallResult WriteAndReplace(Platform& platform, PseudoRandom& random, const std::string& name,
                              const std::string& type, const std::string& targetPath, WhenHeld whenHeld,
                              const RefusedReplacement& onRefused) {
    Files& files = platform.files;
    InstallResult result;
    const ResourceBytes package = platform.image.FindResource(name, type);
    if (!package.found) {
        result.error = kErrorResourceNameNotFound;
        return result;
    }
    result.bytes = package.size;
    // Which of the files beside the target are stale only the pending replacements tell; unread, all stay.
    if (PendingRenames pending = ReadPendingRenames(platform); pending.usable)
        RemoveStaleTemporaryFiles(files, targetPath, PendingTemporaryNames(platform, pending, targetPath));
    else
        result.pendingProblem = std::move(pending.problem);

    std::string temporaryPath;
    OwnedFile temporary = CreateTemporaryFile(files, random, targetPath, temporaryPath);
    if (!temporary) {
        result.error = files.LastError();
        return result;
    }
    if (!WriteAll(files, temporary.get(), package.data, package.size) || !files.Flush(temporary.get())) {
        result.error = files.LastError();
        temporary.reset();
        files.Delete(temporaryPath);
        return result;
    }
    ReadOnlyLifted readOnly(files, targetPath);
    ReplaceTarget(platform, temporaryPath, targetPath, onRefused, result);
    temporary.reset();  // after a replacement the handle is that of the installed file
    if (result.outcome == InstallOutcome::TargetLocked && whenHeld == WhenHeld::KeepBeside) {
        result.besidePath = temporaryPath;
        readOnly.PutBack();
    } else if (result.outcome != InstallOutcome::Installed) {
        files.Delete(temporaryPath);
        readOnly.PutBack();
    }
    return result;
}

}  // namespace

bool IsTemporaryFileOf(std::string_view name, std::string_view targetName) {
    // "~" + the target's name, then ".tmp" or "." + the run's letters + ".tmp".
    const std::size_t stem = 1 + targetName.size();
    if (name.size() != stem + 4 && name.size() != stem + 1 + kRunLetters + 4) return false;
    // The size is known from here on: the parts are read in place.
    if (name[0] != '~' || !EqualLowered(std::string_view(name.data() + 1, targetName.size()), targetName) ||
        !EqualLowered(std::string_view(name.data() + name.size() - 4, 4), std::string_view(".tmp", 4)))
        return false;
    if (name.size() == stem + 4) return true;
    if (name[stem] != '.') return false;
    for (std::size_t i = stem + 1; i < stem + 1 + kRunLetters; ++i)
        if ((name[i] < 'a' || name[i] > 'z') && (name[i] < 'A' || name[i] > 'Z')) return false;
    return true;
}

void ShowInstallError(Platform& platform, const SharedState& state, const std::string& targetPath) {
    ShowErrorBilingual(platform, state, "Can't install file " + targetPath,
                       "Не удается установить файл " + targetPath);
}

std::string TemporaryPathFor(const std::string& targetPath, const std::string& runLetters) {
    std::string path = targetPath;
    path.insert(NameStart(targetPath), 1, '~');
    path += '.';
    path += runLetters;
    path += ".tmp";
    return path;
}

InstallResult InstallEmbeddedFile(Platform& platform, SharedState& state, const std::string& name,
                                  const std::string& type, const std::string& targetPath, WhenHeld whenHeld,
                                  const RefusedReplacement& onRefused) {
    const InstallResult result =
        WriteAndReplace(platform, state.Random, name, type, targetPath, whenHeld, onRefused);
    if (result.outcome != InstallOutcome::Installed && result.besidePath.empty())
        ShowInstallError(platform, state, targetPath);
    return result;
}

}  // namespace tilo
