#include "posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tilo::bench {

std::string PosixFiles::Local(const std::string& windowsPath) const {
    std::string path = windowsPath;
    if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return root_ + path;
}

bool PosixFiles::FileExists(const std::string& path) {
    struct stat info {};
    return stat(Local(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixFiles::DirectoryExists(const std::string& path) {
    struct stat info {};
    return stat(Local(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<DirectoryEntry> PosixFiles::List(const std::string& pattern) {
    const auto slash = pattern.rfind('\\');
    const std::string directory = Local(pattern.substr(0, slash + 1));
    const std::string mask = pattern.substr(slash + 1);
    std::vector<DirectoryEntry> entries;
    DIR* listing = opendir(directory.c_str());
    if (!listing) return entries;
    while (const dirent* entry = readdir(listing)) {
        if (fnmatch(mask.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
        struct stat info {};
        if (stat((directory + "/" + entry->d_name).c_str(), &info) != 0) continue;
        entries.push_back({entry->d_name, S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal,
                           static_cast<std::uint64_t>(info.st_size)});
    }
    closedir(listing);
    return entries;
}

FileHandle PosixFiles::Open(const std::string& path, std::uint32_t access, std::uint32_t, std::uint32_t disposition,
                            std::uint32_t) {
    if (access != kGenericRead || disposition != kOpenExisting) return lastError_ = kErrorAccessDenied, kNoFile;
    const int fd = open(Local(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError_ = 2, kNoFile;
    ++opens;
    return FileHandle{static_cast<std::uintptr_t>(fd) + 1};
}

bool PosixFiles::Read(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) {
    done = 0;
    ssize_t got;
    do got = read(static_cast<int>(file.value - 1), buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) return lastError_ = 23, false;
    done = static_cast<std::uint32_t>(got);
    bytesRead += done;
    return true;
}

void PosixFiles::Close(FileHandle file) { close(static_cast<int>(file.value - 1)); }

}  // namespace tilo::bench
