#pragma once
// The Files seam over real files of this machine, for the benchmarks: a Windows path "C:\a\b" is the file
// <root>/a/b. Only what reading needs is there; writing calls fail.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tilo::bench {

class PosixFiles : public Files {
public:
    explicit PosixFiles(std::string root) : root_(std::move(root)) {}

    std::string Local(const std::string& windowsPath) const;
    // Bytes that reads have returned, and files opened.
    std::uint64_t bytesRead = 0;
    std::uint64_t opens = 0;

    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    std::uint32_t Attributes(const std::string&) override { return kInvalidFileAttributes; }
    bool SetAttributes(const std::string&, std::uint32_t) override { return false; }
    std::vector<DirectoryEntry> List(const std::string& pattern) override;
    FileHandle Open(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                    std::uint32_t attributes) override;
    bool Read(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) override;
    bool Write(FileHandle, const void*, std::uint32_t, std::uint32_t& done) override { return done = 0, false; }
    bool Size(FileHandle, std::uint64_t& size) override { return size = 0, false; }
    bool Flush(FileHandle) override { return false; }
    void Close(FileHandle file) override;
    std::uint32_t Type(FileHandle) override { return kFileTypeDisk; }
    bool Information(FileHandle, FileInformation&) override { return false; }
    std::string OwnerSid(FileHandle) override { return {}; }
    bool Delete(const std::string&) override { return false; }
    bool MoveReplacing(const std::string&, const std::string&) override { return false; }
    bool MoveWithFlags(const std::string&, const std::string&, std::uint32_t) override { return false; }
    bool SetCurrentDirectory(const std::string&) override { return false; }
    std::uint32_t LastError() override { return lastError_; }

private:
    std::string root_;
    std::uint32_t lastError_ = 0;
};

}  // namespace tilo::bench
