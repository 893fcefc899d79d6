#pragma once
// What the updater asks of the file system: kernel32's file calls, one to one.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/handle.h"

namespace tilo {

inline constexpr FileHandle kNoFile{};

inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kDelete = 0x00010000u;
inline constexpr std::uint32_t kFileAppendData = 0x4u;
inline constexpr std::uint32_t kFileReadAttributes = 0x80u;
inline constexpr std::uint32_t kReadControl = 0x00020000u;
inline constexpr std::uint32_t kFileShareRead = 0x1u;
inline constexpr std::uint32_t kFileShareWrite = 0x2u;
inline constexpr std::uint32_t kFileShareDelete = 0x4u;
inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFileAttributeReadOnly = 0x1u;
inline constexpr std::uint32_t kOpenAlways = 4;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10u;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80u;
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400u;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t kFileFlagDeleteOnClose = 0x04000000u;
inline constexpr std::uint32_t kFileFlagOpenReparsePoint = 0x00200000u;
// With these a pipe's server may learn who opened it, but never act as that account.
inline constexpr std::uint32_t kSecuritySqosPresent = 0x00100000u;
inline constexpr std::uint32_t kSecurityIdentification = 0x00010000u;

// GetFileType.
inline constexpr std::uint32_t kFileTypeUnknown = 0;
inline constexpr std::uint32_t kFileTypeDisk = 1;
inline constexpr std::uint32_t kFileTypeChar = 2;
inline constexpr std::uint32_t kFileTypePipe = 3;
inline constexpr std::uint32_t kMoveFileReplaceExisting = 0x1u;
inline constexpr std::uint32_t kMoveFileDelayUntilReboot = 0x4u;

inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorFileExists = 80;

// What GetFileInformationByHandle tells of an open file.
struct FileInformation {
    std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_*
    std::uint32_t links = 0;       // nNumberOfLinks
};

struct DirectoryEntry {
    std::string name;          // as the listing spells it
    std::uint32_t attributes;  // FILE_ATTRIBUTE_*
    std::uint64_t size;        // nFileSizeHigh:nFileSizeLow
};

class Files {
public:
    // GetFileAttributesA: a file (not a directory) exists at the path.
    virtual bool FileExists(const std::string& path) = 0;
    // GetFileAttributesA: a directory exists at the path.
    virtual bool DirectoryExists(const std::string& path) = 0;
    // GetFileAttributesA: the attributes, kInvalidFileAttributes when there is nothing at the path.
    virtual std::uint32_t Attributes(const std::string& path) = 0;
    // SetFileAttributesA.
    virtual bool SetAttributes(const std::string& path, std::uint32_t attributes) = 0;
    // FindFirstFileA / FindNextFileA / FindClose over a pattern, every attribute, in listing order.
    virtual std::vector<DirectoryEntry> List(const std::string& pattern) = 0;
    // CreateFileA(path, access, share, nullptr, disposition, attributes and flags, nullptr); kNoFile on failure.
    // LastError() after it also when it succeeded (ERROR_ALREADY_EXISTS: OPEN_ALWAYS found the file).
    virtual FileHandle Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition, std::uint32_t attributes) = 0;
    // ReadFile; false on failure, `done` holds what was read (0 at the end of the file).
    virtual bool Read(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) = 0;
    // GetFileSizeEx; false on failure.
    virtual bool Size(FileHandle file, std::uint64_t& size) = 0;
    // WriteFile; false on failure.
    virtual bool Write(FileHandle file, const void* buffer, std::uint32_t size, std::uint32_t& done) = 0;
    // FlushFileBuffers.
    virtual bool Flush(FileHandle file) = 0;
    // CloseHandle.
    virtual void Close(FileHandle file) = 0;
    // GetFileType.
    virtual std::uint32_t Type(FileHandle file) = 0;
    // GetFileInformationByHandle; false on failure.
    virtual bool Information(FileHandle file, FileInformation& information) = 0;
    // GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION) as "S-1-5-..."; empty on failure.
    virtual std::string OwnerSid(FileHandle file) = 0;
    // DeleteFileA.
    virtual bool Delete(const std::string& path) = 0;
    // MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
    virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;
    // MoveFileExA(from, to, flags).
    virtual bool MoveWithFlags(const std::string& from, const std::string& to, std::uint32_t flags) = 0;
    // SetCurrentDirectoryA.
    virtual bool SetCurrentDirectory(const std::string& path) = 0;
    // GetLastError after the last failed call above (and after Open, see there).
    virtual std::uint32_t LastError() = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~Files() = default;
};

}  // namespace tilo
