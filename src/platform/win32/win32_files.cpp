// kernel32's file calls, and advapi32's for a file's owner.
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

#include <aclapi.h>

namespace tilo::win32 {
namespace {


}  // namespace

bool Win32Files::Failed() {
    lastError_ = ::GetLastError();
    return false;
}

bool Win32Files::FileExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Files::DirectoryExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint32_t Win32Files::Attributes(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) Failed();
    return attributes;
}

bool Win32Files::SetAttributes(const std::string& path, std::uint32_t attributes) {
    return ::SetFileAttributesA(path.c_str(), attributes) || Failed();
}

std::vector<DirectoryEntry> Win32Files::List(const std::string& pattern) {
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAA found;
    const UniqueFindHandle search(::FindFirstFileA(pattern.c_str(), &found));
    if (!search) {
        Failed();
        return entries;
    }
    do {
        entries.emplace_back(found.cFileName, found.dwFileAttributes,
                             (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
    } while (::FindNextFileA(search.get(), &found));
    return entries;
}

FileHandle Win32Files::Open(const std::string& path, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition, std::uint32_t attributes) {
    const HANDLE file = ::CreateFileA(path.c_str(), access, share, nullptr, disposition, attributes, nullptr);
    // Also on success: ERROR_ALREADY_EXISTS tells that OPEN_ALWAYS or CREATE_ALWAYS found the file.
    lastError_ = ::GetLastError();
    if (file == INVALID_HANDLE_VALUE) return kNoFile;
    return FromNative<FileHandle>(file);
}

bool Win32Files::Read(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) {
    DWORD read = 0;
    const BOOL ok = ::ReadFile(ToHandle(file), buffer, size, &read, nullptr);
    done = read;
    return ok || Failed();
}

bool Win32Files::Write(FileHandle file, const void* buffer, std::uint32_t size, std::uint32_t& done) {
    DWORD written = 0;
    const BOOL ok = ::WriteFile(ToHandle(file), buffer, size, &written, nullptr);
    done = written;
    return ok || Failed();
}

bool Win32Files::Size(FileHandle file, std::uint64_t& size) {
    LARGE_INTEGER bytes;
    const BOOL ok = ::GetFileSizeEx(ToHandle(file), &bytes);
    size = ok ? static_cast<std::uint64_t>(bytes.QuadPart) : 0;
    return ok || Failed();
}

bool Win32Files::Flush(FileHandle file) { return ::FlushFileBuffers(ToHandle(file)) || Failed(); }

void Win32Files::Close(FileHandle file) { ::CloseHandle(ToHandle(file)); }

std::uint32_t Win32Files::Type(FileHandle file) { return ::GetFileType(ToHandle(file)); }

bool Win32Files::Information(FileHandle file, FileInformation& information) {
    BY_HANDLE_FILE_INFORMATION facts;
    if (!::GetFileInformationByHandle(ToHandle(file), &facts)) return Failed();
    information.attributes = facts.dwFileAttributes;
    information.links = facts.nNumberOfLinks;
    return true;
}

std::string Win32Files::OwnerSid(FileHandle file) {
    static LazyFunction<decltype(&::GetSecurityInfo)> lookup{"advapi32.dll", "GetSecurityInfo"};
    const auto securityInfo = lookup.get();
    std::string text;  // one result on every path
    if (securityInfo == nullptr) return text;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = securityInfo(ToHandle(file), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                     nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        lastError_ = error;
        return text;
    }
    text = SidText(owner);
    ::LocalFree(descriptor);
    return text;
}

bool Win32Files::Delete(const std::string& path) { return ::DeleteFileA(path.c_str()) || Failed(); }

bool Win32Files::MoveReplacing(const std::string& from, const std::string& to) {
    return MoveWithFlags(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool Win32Files::MoveWithFlags(const std::string& from, const std::string& to, std::uint32_t flags) {
    return ::MoveFileExA(from.c_str(), to.c_str(), flags) || Failed();
}

bool Win32Files::SetCurrentDirectory(const std::string& path) {
    return ::SetCurrentDirectoryA(path.c_str()) || Failed();
}

}  // namespace tilo::win32
