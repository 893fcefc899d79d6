#include "package/install_embedded_file.h"

#include <algorithm>

#include "platform/owned.h"

namespace tilo {
namespace {

constexpr std::uint32_t kWriteChunk = 1u << 20;

bool IsInUse(std::uint32_t error) {
    return error == kErrorSharingViolation || error == kErrorLockViolation || error == kErrorAccessDenied;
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

// Writes the bytes straight from the mapped resource into a new temporary file and flushes it to disk.
bool WriteTemporaryFile(Files& files, const std::string& path, const ResourceBytes& package) {
    OwnedFile file(files, files.Open(path, kGenericWrite, 0, kCreateAlways, kFileAttributeNormal));
    if (!file) return false;
    return WriteAll(files, file.get(), package.data, package.size) && files.Flush(file.get());
}

InstallResult ReplaceTarget(Platform& platform, const std::string& from, const std::string& to) {
    for (int attempt = 1;; ++attempt) {
        if (platform.files.MoveReplacing(from, to)) return InstallResult::Installed;
        if (!IsInUse(platform.files.LastError())) return InstallResult::Failed;
        if (attempt == kInUseAttempts) return InstallResult::TargetLocked;
        platform.system.Sleep(kInUsePauseMs);
    }
}

}  // namespace

std::string TemporaryPathFor(const std::string& targetPath) {
    const auto slash = targetPath.rfind('\\');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return targetPath.substr(0, nameStart) + "~" + targetPath.substr(nameStart) + ".tmp";
}

InstallResult InstallEmbeddedFile(Platform& platform, const SharedState& state, const std::string& name,
                                  const std::string& type, const std::string& targetPath) {
    InstallResult result = InstallResult::Failed;
    const ResourceBytes package = platform.image.FindResource(name, type);
    if (package.found) {
        const std::string temporary = TemporaryPathFor(targetPath);
        if (WriteTemporaryFile(platform.files, temporary, package))
            result = ReplaceTarget(platform, temporary, targetPath);
        if (result != InstallResult::Installed) platform.files.Delete(temporary);
    }
    if (result != InstallResult::Installed)
        ShowErrorBilingual(platform, state, "Can't install file " + targetPath, "Не удается установить файл " + targetPath);
    return result;
}

}  // namespace tilo
