#pragma once
// The seam implemented on Windows: each method calls Windows with exactly the values it is given and returns
// what Windows returned. Most are one or two calls; a few are a fixed chain (the desktop shell's ShellExecute,
// the Restart Manager's list of holders) that decides nothing on the way. Every decision stays in the core.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tilo::win32 {

class Win32Registry final : public Registry {
public:
    long OpenKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) override;
    long CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) override;
    long QueryValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) override;
    long SetDwordValue(RegistryKey key, const std::string& name, std::uint32_t value) override;
    long QueryWideValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) override;
    long SetWideValue(RegistryKey key, const std::string& name, std::uint32_t type, const std::string& data) override;
    long DeleteValue(RegistryKey key, const std::string& name) override;
    void CloseKey(RegistryKey key) override;
};

class Win32Files final : public Files {
public:
    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    std::uint32_t Attributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override;
    std::vector<DirectoryEntry> List(const std::string& pattern) override;
    FileHandle Open(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                    std::uint32_t attributes) override;
    bool Read(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) override;
    bool Size(FileHandle file, std::uint64_t& size) override;
    bool Write(FileHandle file, const void* buffer, std::uint32_t size, std::uint32_t& done) override;
    bool Flush(FileHandle file) override;
    void Close(FileHandle file) override;
    std::uint32_t Type(FileHandle file) override;
    bool Information(FileHandle file, FileInformation& information) override;
    std::string OwnerSid(FileHandle file) override;
    bool Delete(const std::string& path) override;
    bool MoveReplacing(const std::string& from, const std::string& to) override;
    bool MoveWithFlags(const std::string& from, const std::string& to, std::uint32_t flags) override;
    bool SetCurrentDirectory(const std::string& path) override;
    std::uint32_t LastError() override { return lastError_; }

private:
    // GetLastError of the last failed call, kept so that closing a handle in between cannot change it.
    bool Failed();
    std::uint32_t lastError_ = 0;
};

class Win32Dialogs final : public Dialogs {
public:
    int MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) override;
    int MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                      std::uint16_t language) override;
};

class Win32Processes final : public Processes {
public:
    std::string EnvironmentVariable(const std::string& name, std::uint32_t bufferChars) override;
    ProcessHandle StartProcess(const std::string& application, const std::string& commandLine,
                               std::uint32_t creationFlags, std::uint16_t showWindow,
                               PipeHandle standardOutput) override;
    bool CreateOutputPipe(PipeHandle& read, PipeHandle& write, std::uint32_t size) noexcept override;
    bool PipeBytesWaiting(PipeHandle read, std::uint32_t& bytes) override;
    bool ReadPipe(PipeHandle read, void* buffer, std::uint32_t size, std::uint32_t& done) override;
    void ClosePipe(PipeHandle pipe) override;
    bool WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override;
    void TerminateProcess(ProcessHandle process, std::uint32_t exitCode) override;
    void CloseProcess(ProcessHandle process) override;
    void OemToChar(std::string& text) override;
    std::intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                               const std::string& directory, int show) override;
    ShellStartResult ShellExecuteThroughShell(const std::string& file, const std::string& parameters,
                                              const std::string& directory, int show,
                                              std::uint32_t milliseconds) override;
    std::uint32_t ListFileHolders(const std::string& path, std::vector<FileHolder>& holders) override;
    void ExitProcess(std::uint32_t code) override;
};

class Win32HostSignals final : public HostSignals {
public:
    KernelHandle CreatePagingFileMapping(const std::string& name, std::uint32_t sizeLow,
                                         std::uint32_t& lastError) override;
    void CloseHandle(KernelHandle handle) override;
    WindowHandle FindWindowByClass(const std::string& className) override;
    bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
};

class Win32SystemQueries final : public SystemQueries {
public:
    std::uint32_t UserDefaultLcid() override;
    bool GetVersionEx(std::uint32_t structSize, OsVersionInfo& info) override;
    std::uint16_t NativeProcessorArchitecture() override;
    int SystemMetric(int index) override;
    bool PerformanceCounter(std::uint64_t& value) override;
    std::uint32_t TickCount() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::string SystemDirectory() override;
    std::vector<std::string> CommandLineArguments() override;
    LocalTime Now() override;
    std::uint32_t ProcessId() override;
    std::uint32_t AnsiCodePageOf(std::uint32_t localeId) override;
    std::string ToUtf8(const std::string& text, std::uint32_t codePage) override;
    std::string ErrorText(std::uint32_t code) override;
};

class Win32OwnImage final : public OwnImage {
public:
    std::string ModulePath() override;
    ResourceBytes FindResource(const std::string& name, const std::string& type) override;
};

class Win32Digests final : public Digests {
public:
    bool ProcessorSha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) override;
    bool Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) override;
};

class Win32Session final : public Session {
public:
    std::uint32_t ProcessSessionId() override;
    std::string StartupDesktop() override;
    bool WindowStationFlags(std::uint32_t& flags) override;
    bool IsUserAnAdmin() override;
    bool TokenIsElevated() override;
    std::string TokenUserSid() override;
    std::uint32_t ActiveConsoleSessionId() override;
    std::uint32_t StartAsSessionUser(std::uint32_t session, const std::string& application,
                                     const std::string& commandLine, const std::string& directory,
                                     const std::string& desktop, int show) override;
};

// A security identifier as "S-1-5-..." (ConvertSidToStringSidA); empty when it does not convert.
std::string SidText(void* sid);

// The whole seam on this Windows, for the program entry and the test drivers.
struct Win32Platform {
    Win32Registry registry;
    Win32Files files;
    Win32Dialogs dialogs;
    Win32Processes processes;
    Win32HostSignals hostSignals;
    Win32SystemQueries system;
    Win32OwnImage image;
    Win32Digests digests;
    Win32Session session;
    Platform platform{registry, files, dialogs, processes, hostSignals, system, image, digests, session};
};

}  // namespace tilo::win32
