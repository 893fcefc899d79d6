#pragma once
// A small, honest Windows in memory for the unit tests: a registry with both views, a file system with
// listing order, sharing and failures on demand, scripted message boxes and canned system answers.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "openssl_digests.h"
#include "platform/platform.h"

namespace tilo::fake {

std::string Lower(std::string text);

inline constexpr char kAdministratorsSidText[] = "S-1-5-32-544";
// The account the fake process runs as, an administrator.
inline constexpr char kOwnUserSid[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

// A REG_MULTI_SZ as RegSetValueExW stores it: each string in UTF-16 with its NUL, then one more NUL.
std::string MultiSz(const std::vector<std::u16string>& strings);
// The UTF-16 of an ANSI text, as the fake's code page 1252 widens it (Latin-1).
std::u16string Widened(const std::string& text);

// ---------------------------------------------------------------- registry
class FakeRegistry : public Registry {
public:
    struct Value {
        std::uint32_t type = kRegSz;
        std::string data;
    };
    struct OpenRecord {
        RegistryRoot root;
        std::string path;
        std::uint32_t access;
        bool create;
        long result;
    };

    // The caller's token: HKEY_LOCAL_MACHINE opens and creates for writing need the Administrators group in it
    // (IsUserAnAdmin); without it they fail with ERROR_ACCESS_DENIED, and reading still works.
    explicit FakeRegistry(const bool& callerIsAdministrator) : callerIsAdministrator_(callerIsAdministrator) {}

    // 64-bit Windows: HKLM\Software opened without KEY_WOW64_64KEY lands in Software\WOW6432Node.
    bool sixtyFourBitWindows = true;
    bool failSetValue = false;
    std::vector<OpenRecord> opens;

    void AddKey(RegistryRoot root, const std::string& path);
    void SetString(RegistryRoot root, const std::string& path, const std::string& name, const std::string& text);
    void SetValue(RegistryRoot root, const std::string& path, const std::string& name, Value value);
    std::optional<Value> GetValue(RegistryRoot root, const std::string& path, const std::string& name) const;
    // A value that must be a REG_DWORD (anything else fails the test); nothing when it is missing.
    std::optional<std::uint32_t> GetDword(RegistryRoot root, const std::string& path, const std::string& name) const;
    bool KeyExists(RegistryRoot root, const std::string& path) const;
    void FailQuery(RegistryRoot root, const std::string& path, const std::string& name);
    int OpenKeyCount() const { return static_cast<int>(handles_.size()); }

    long OpenKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) override;
    long CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access, RegistryKey& key) override;
    long QueryValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) override;
    long SetDwordValue(RegistryKey key, const std::string& name, std::uint32_t value) override;
    // String values set through SetString hold ANSI bytes, as the A calls see them; REG_MULTI_SZ values hold
    // UTF-16, as the W calls see them. Each kind is read only through its own calls.
    long QueryWideValue(RegistryKey key, const std::string& name, std::uint32_t& type, std::string& data) override;
    long SetWideValue(RegistryKey key, const std::string& name, std::uint32_t type, const std::string& data) override;
    long DeleteValue(RegistryKey key, const std::string& name) override;
    void CloseKey(RegistryKey key) override;

private:
    static std::string Canonical(RegistryRoot root, const std::string& path);
    std::string Redirected(RegistryRoot root, const std::string& path, std::uint32_t access) const;
    long Open(RegistryRoot root, const std::string& path, std::uint32_t access, bool create, RegistryKey& key);

    std::map<std::string, std::map<std::string, std::pair<std::string, Value>>> keys_;
    std::set<std::string> failedQueries_;
    std::map<RegistryKey, std::string> handles_;
    RegistryKey nextKey_ = 0x1000;
    const bool& callerIsAdministrator_;
};

// ---------------------------------------------------------------- files
class FakeFiles : public Files {
public:
    // Another process holding a file open. It lets go after `attemptsUntilRelease` refused opens or
    // replacements (never when negative).
    struct Hold {
        std::uint32_t access = kGenericRead;
        std::uint32_t share = 0;
        int attemptsUntilRelease = -1;
    };

    struct OpenRecord {
        std::string path;
        std::uint32_t access, share, disposition, flags;
    };

    // `registry` receives what MoveFileEx schedules for the next restart.
    explicit FakeFiles(FakeRegistry* registry = nullptr) : registry_(registry) {}

    std::string currentDirectory = "C:\\";
    // The owner that files get when this process or AddFile makes them: an elevated token's default owner.
    std::string newFileOwner = kAdministratorsSidText;
    std::vector<OpenRecord> opens;
    std::uint64_t readCalls = 0;
    std::uint64_t bytesRead = 0;  // what the reads returned, of every file
    std::uint64_t writeCalls = 0;
    // Bytes that writes may still store in all; a write beyond stores part and fails (a full disk).
    std::optional<std::uint64_t> spaceLeft;
    std::vector<std::string> deleted;
    // Delayed moves fail with this error, as without the rights to Session Manager's key.
    std::optional<std::uint32_t> failDelayedMoves;
    // Drive letters (lower case) whose volume makes 8.3 short names, as NTFS does on the system drive: the
    // listing matches a pattern against a name's short name too, so "*.lng" lists "english.lng_old"
    // (ENGLIS~1.LNG).
    std::set<char> volumesWithShortNames = {'c'};

    void AddFile(const std::string& path, const std::string& bytes, std::uint32_t attributes = kFileAttributeNormal);
    void AddDirectory(const std::string& path);
    // A file symbolic link to `target`, which every open without FILE_FLAG_OPEN_REPARSE_POINT follows (an open
    // that may create makes the target, as Windows does). Listed with FILE_ATTRIBUTE_REPARSE_POINT.
    void AddSymbolicLink(const std::string& path, const std::string& target);
    // A second name of the file at `existing`: both names open the same bytes, each counts two links.
    void AddHardLink(const std::string& path, const std::string& existing);
    // A pipe or a device (kFileTypePipe, kFileTypeChar) at the path; what is written to it is kept as its bytes.
    void AddDevice(const std::string& path, std::uint32_t type);
    void SetOwner(const std::string& path, const std::string& sid) { nodes_.at(Resolve(path)).owner = sid; }
    // The size the listing reports for a file, in place of its content's length (for sizes beyond 4 GiB).
    void SetListedSize(const std::string& path, std::uint64_t size) { listedSizes_[Resolve(path)] = size; }
    void Remove(const std::string& path);
    std::optional<std::string> Contents(const std::string& path) const;
    bool Exists(const std::string& path) const;
    // Names directly inside a directory, in listing order ("." and ".." are not among them).
    std::vector<std::string> Children(const std::string& directory) const;
    // The 8.3 name the volume gives a file or folder; empty where it has none (the volume makes none, or the
    // name is an 8.3 name itself).
    std::string ShortName(const std::string& path) const;

    void HoldOpen(const std::string& path, Hold hold);
    // Creating files in the folder fails with access denied, as without the rights to.
    void DenyCreateIn(const std::string& folder);
    int RefusedAttempts(const std::string& path) const;
    void FailOpen(const std::string& path);
    // Reads of the file fail once they reach this offset.
    void FailReadAt(const std::string& path, std::uint64_t offset);
    int OpenHandleCount() const { return static_cast<int>(handles_.size()); }
    int OpenHandleCount(const std::string& path) const;
    // Share mode of the handles open on a path, in opening order.
    std::vector<std::uint32_t> ShareModesOfOpenHandles(const std::string& path) const;
    std::string Resolve(const std::string& path) const;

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
    // MOVEFILE_DELAY_UNTIL_REBOOT appends the pair to PendingFileRenameOperations as Windows and Wine write it
    // ("\\??\\" paths, "!" before a target that may be replaced, no check of the source); it fails with access
    // denied where the registry's writes fail, or as `failDelayedMoves` says. Without it, only MoveReplacing's
    // flags are modelled.
    bool MoveWithFlags(const std::string& from, const std::string& to, std::uint32_t flags) override;
    bool SetCurrentDirectory(const std::string& path) override;
    std::uint32_t LastError() override { return lastError_; }
    // Every other process lets go of its files, as at a restart.
    void EndAllHolds() { holds_.clear(); }

private:
    struct Node {
        std::string path;  // as spelled when made
        bool directory = false;
        std::string bytes;
        std::uint32_t attributes = kFileAttributeNormal;
        std::uint64_t order = 0;
        std::uint32_t type = kFileTypeDisk;
        std::string owner;
        std::string linkTarget;  // a symbolic link: the key it points to
        std::string sameFileAs;  // a hard link: the key of the name that holds the bytes
    };
    struct OpenFile {
        std::string key;
        std::uint32_t access;
        std::uint32_t share;
        std::uint64_t position = 0;
        bool deleteOnClose = false;
        std::string name;  // the name opened, which delete-on-close removes (`key` holds the bytes)
    };
    bool Conflicts(const std::string& key, std::uint32_t access, std::uint32_t share);
    // The key whose node holds the bytes of `key`'s file.
    std::string DataKey(const std::string& key) const;
    // Removes one name; the bytes of a file with other names stay with them.
    void EraseName(const std::string& key);
    bool RefuseIfHeld(const std::string& key, bool forDelete);
    std::string ParentKey(const std::string& key) const;
    FakeRegistry* registry_;
    std::string SpelledParent(const std::string& path) const;
    // The names of a folder's entries, in listing order, each with its short name (empty when it has none).
    std::vector<std::pair<std::string, std::string>> NamesIn(const std::string& folder) const;
    static constexpr int kListingsOfOneFolder = 100;
    bool Fail(std::uint32_t error) {
        lastError_ = error;
        return false;
    }

    std::map<std::string, Node> nodes_;
    std::map<std::string, Hold> holds_;
    std::map<std::string, std::uint64_t> listedSizes_;
    std::map<std::string, int> refused_;
    std::set<std::string> failOpen_;
    std::set<std::string> denyCreateIn_;
    std::map<std::string, std::uint64_t> failReadAt_;
    std::map<std::string, int> listings_;
    bool walkedInCircles_ = false;
    std::map<FileHandle, OpenFile> handles_;
    std::uintptr_t nextHandle_ = 0x100;
    std::uint64_t nextOrder_ = 0;
    std::uint32_t lastError_ = 0;
};

// ---------------------------------------------------------------- dialogs
class FakeDialogs : public Dialogs {
public:
    struct Box {
        std::string function;  // "MessageBoxA" or "MessageBoxExA"
        std::string text;
        std::string caption;
        std::uint32_t style;
        std::uint16_t language;  // 0 for MessageBoxA
    };
    std::vector<Box> shown;
    // Answers in order. Each must be a button of its box, as a user can press no other, or 0 for a box that
    // could not be shown: an impossible answer fails the test. With the script used up, a box with one button
    // (OK) is answered with it, and any other box fails the test, as nobody said what to answer.
    std::deque<int> answers;
    // Runs while a box is up, before it is answered.
    std::function<void(const Box&)> whileShown;

    int MessageBoxA(const std::string& text, const std::string& caption, std::uint32_t style) override;
    int MessageBoxExA(const std::string& text, const std::string& caption, std::uint32_t style,
                      std::uint16_t language) override;

private:
    int Answer(std::uint32_t style);
};

// ---------------------------------------------------------------- processes and shell
class FakeProcesses : public Processes {
public:
    struct Run {
        std::string application;
        std::string commandLine;
        std::uint32_t creationFlags;
        std::uint16_t showWindow;
        PipeHandle standardOutput;
        std::string currentDirectory;
    };
    struct ShellCall {
        std::string verb, file, parameters, directory;
        int show;
        std::string currentDirectory;
    };
    explicit FakeProcesses(FakeFiles& files) : files_(files) {}

    std::map<std::string, std::string> environment;  // names matched without case
    bool processesStart = true;
    // Whether a started process ends within a wait; one that does not ends only when terminated.
    bool processesEnd = true;
    // What a console command prints into the pipe it was given as standard output. As on Windows it writes
    // only while the pipe has room, and ends (within a wait) only once all of it is written.
    std::optional<std::string> consoleOutput;
    // Reads of a pipe, and reads that would have waited for the child to write (a test failure).
    int pipeReads = 0;
    // Fails the running test when a console command is run.
    bool forbidConsoleCommands = false;
    std::vector<Run> runs;
    std::vector<std::uint32_t> waits;       // milliseconds of each WaitForProcess
    std::vector<ProcessHandle> terminated;
    int OpenProcessCount() const { return static_cast<int>(openProcesses_.size()); }
    int OpenPipeEndCount() const { return static_cast<int>(pipeEnds_.size()); }
    // The pipes made, each as {read end, write end}.
    std::vector<std::pair<PipeHandle, PipeHandle>> pipes;
    std::vector<ShellCall> shellCalls;
    // Runs when ShellExecute starts a program, as that program's own start would.
    std::function<void(const ShellCall&)> onShellExecute;
    // The Restart Manager's answer for every file: its error (kErrorProcNotFound: none on this Windows) and the
    // holders it names; the paths it was asked about.
    std::uint32_t holdersError = 0;
    std::vector<FileHolder> holders;
    std::vector<std::string> holderQueries;
    // The desktop shell's ShellExecute: where it stopped with which HRESULT, and the calls it had with the
    // longest wait each allowed.
    ShellStartResult desktopShellResult{ShellStep::ShellExecute, 0};
    std::vector<ShellCall> desktopShellCalls;
    std::vector<std::uint32_t> desktopShellWaits;

    std::string EnvironmentVariable(const std::string& name, std::uint32_t bufferChars) override;
    ProcessHandle StartProcess(const std::string& application, const std::string& commandLine,
                               std::uint32_t creationFlags, std::uint16_t showWindow,
                               PipeHandle standardOutput) override;
    bool CreateOutputPipe(PipeHandle& read, PipeHandle& write, std::uint32_t size) override;
    bool PipeBytesWaiting(PipeHandle read, std::uint32_t& bytes) override;
    bool ReadPipe(PipeHandle read, void* buffer, std::uint32_t size, std::uint32_t& done) override;
    void ClosePipe(PipeHandle pipe) override;
    bool WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) override;
    void TerminateProcess(ProcessHandle process, std::uint32_t exitCode) override;
    void CloseProcess(ProcessHandle process) override;
    // The OEM code page 866's Cyrillic letters to 1251's; other bytes stay.
    void OemToChar(std::string& text) override;
    std::intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                               const std::string& directory, int show) override;
    ShellStartResult ShellExecuteThroughShell(const std::string& file, const std::string& parameters,
                                              const std::string& directory, int show,
                                              std::uint32_t milliseconds) override;
    std::uint32_t ListFileHolders(const std::string& path, std::vector<FileHolder>& found) override;
    // Runs `beforeExit` (a death test prints there what it checks), then ends the test's process with the code.
    void ExitProcess(std::uint32_t code) override;
    std::function<void()> beforeExit;

private:
    struct Pipe {
        std::string bytes;          // written, not yet read
        std::uint32_t capacity;     // what it holds at most
        int writers = 0;            // open write ends, ours and children's
    };
    struct Child {
        int pipe = -1;              // the pipe it writes to, -1 for none
        std::string unwritten;      // what it still has to print
        bool ended = false;
    };
    // The child writes what the pipe has room for, and ends when it may and has nothing left to write.
    void Progress(Child& child);
    bool ReadEndOf(PipeHandle handle, int& pipe) const;

    FakeFiles& files_;
    std::set<ProcessHandle> openProcesses_;
    std::map<ProcessHandle, Child> children_;
    std::uintptr_t nextProcess_ = 0x900;
    std::vector<Pipe> pipes_;
    std::map<PipeHandle, std::pair<int, bool>> pipeEnds_;  // handle: pipe, write end
    std::uintptr_t nextPipeEnd_ = 0x700;
};

// ---------------------------------------------------------------- host signals
class FakeHostSignals : public HostSignals {
public:
    struct Post {
        WindowHandle window;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::set<std::string> mappings;                // names of mappings that other processes hold
    std::map<std::string, WindowHandle> windows;   // top-level windows by class
    std::vector<Post> posts;
    // Runs for each posted message, as the window's process would on receiving it.
    std::function<void(const Post&)> onPost;
    std::vector<std::string> windowSearches;
    int OpenHandleCount() const { return static_cast<int>(open_.size()); }
    // A mapping exists while another process or a handle of this one holds it.
    bool MappingExists(const std::string& name) const;

    KernelHandle CreatePagingFileMapping(const std::string& name, std::uint32_t sizeLow,
                                         std::uint32_t& lastError) override;
    void CloseHandle(KernelHandle handle) override;
    WindowHandle FindWindowByClass(const std::string& className) override;
    bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    std::vector<std::uint32_t> mappingSizes;

private:
    std::map<KernelHandle, std::string> open_;  // handle: mapping name
    std::uintptr_t next_ = 0x500;
};

// ---------------------------------------------------------------- system queries
class FakeSystem : public SystemQueries {
public:
    std::uint32_t lcid = 0x0409;
    std::optional<OsVersionInfo> extendedVersion;  // answer to the 156-byte query
    std::optional<OsVersionInfo> plainVersion;     // answer to the 148-byte query
    std::vector<std::uint32_t> versionQuerySizes;
    std::uint16_t architecture = 9;
    std::map<int, int> metrics;
    std::optional<std::uint64_t> performanceCounter = 0x123456789ull;
    std::uint32_t tickCount = 4242;
    std::vector<std::uint32_t> sleeps;
    std::vector<std::string> arguments;
    std::string systemDirectory = "C:\\Windows\\system32";

    std::uint32_t UserDefaultLcid() override { return lcid; }
    bool GetVersionEx(std::uint32_t structSize, OsVersionInfo& info) override;
    std::uint16_t NativeProcessorArchitecture() override { return architecture; }
    int SystemMetric(int index) override;
    bool PerformanceCounter(std::uint64_t& value) override;
    std::uint32_t TickCount() override { return tickCount; }
    // Runs in each Sleep, as another process would in the meantime.
    std::function<void()> duringSleep;
    void Sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        if (const auto hook = duringSleep) hook();  // a copy: the hook may replace itself
    }
    std::string SystemDirectory() override { return systemDirectory; }
    std::vector<std::string> CommandLineArguments() override { return arguments; }
    // The clock stands still unless a test moves it.
    LocalTime now{2026, 12, 12, 9, 5, 7, 42};
    std::uint32_t processId = 4711;
    LocalTime Now() override { return now; }
    std::uint32_t ProcessId() override { return processId; }
    // The system's ANSI code page, what CP_ACP means.
    std::uint32_t systemCodePage = 1252;
    // The ANSI code page Windows gives each language (1250 Central European, 1251 Cyrillic, 1252 Western,
    // 1253 Greek, 932 Japanese, ...); 0 for the languages written only in Unicode.
    std::uint32_t AnsiCodePageOf(std::uint32_t localeId) override;
    // Converts as Windows does, through the C library's tables of the Windows code pages: a byte that the
    // code page does not define becomes U+FFFD; an unknown code page converts nothing.
    std::string ToUtf8(const std::string& text, std::uint32_t codePage) override;
    // The English texts of the error codes the tests meet, as Windows' list of system error codes spells them,
    // with FormatMessage's line end; nothing for other codes.
    std::string ErrorText(std::uint32_t code) override;
};

// ---------------------------------------------------------------- session
class FakeSession : public Session {
public:
    struct Start {
        std::uint32_t session;
        std::string application, commandLine, directory, desktop;
        int show;
    };
    std::uint32_t processSession = 1;
    std::string startupDesktop = "WinSta0\\Default";
    std::optional<std::uint32_t> stationFlags = kWsfVisible;  // nothing: the query fails
    int stationQueries = 0;
    bool userIsAdmin = true;
    bool elevated = false;
    std::string userSid = kOwnUserSid;  // what TokenUserSid answers
    std::uint32_t consoleSession = 1;
    std::uint32_t startError = 0;  // what StartAsSessionUser answers
    std::vector<Start> starts;

    std::uint32_t ProcessSessionId() override { return processSession; }
    std::string StartupDesktop() override { return startupDesktop; }
    bool WindowStationFlags(std::uint32_t& flags) override;
    bool IsUserAnAdmin() override { return userIsAdmin; }
    bool TokenIsElevated() override { return elevated; }
    std::string TokenUserSid() override { return userSid; }
    std::uint32_t ActiveConsoleSessionId() override { return consoleSession; }
    std::uint32_t StartAsSessionUser(std::uint32_t session, const std::string& application,
                                     const std::string& commandLine, const std::string& directory,
                                     const std::string& desktop, int show) override;
};

// ---------------------------------------------------------------- own image
class FakeImage : public OwnImage {
public:
    std::string modulePath = "C:\\Downloads\\tilo-update.exe";
    void AddResource(const std::string& name, const std::string& type, std::string bytes);

    std::string ModulePath() override { return modulePath; }
    ResourceBytes FindResource(const std::string& name, const std::string& type) override;

private:
    std::map<std::string, std::string> resources_;  // upper-cased "type/name"
};

// ---------------------------------------------------------------- digests
// Both ways hash with OpenSSL, whatever processor runs the tests; which way answered is recorded.
class FakeDigests : public Digests {
public:
    bool processorHasSha256 = true;
    bool available = true;  // the system's hash
    std::vector<std::string> ways;  // "processor" or "system", for each hash made
    OpenSslDigests real;
    bool ProcessorSha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) override;
    bool Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) override;
};

// ---------------------------------------------------------------- all of it
struct FakeWindows {
    FakeSession session;
    FakeFiles files{&registry};  // kept until it is first used, when the registry is made
    FakeProcesses processes{files};
    FakeRegistry registry{session.userIsAdmin};  // the same token as IsUserAnAdmin's
    FakeDialogs dialogs;
    FakeHostSignals hostSignals;
    FakeSystem system;
    FakeImage image;
    FakeDigests digests;
    Platform platform{registry, files, dialogs, processes, hostSignals, system, image, digests, session};
};

inline constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr char kPendingRenames[] = "PendingFileRenameOperations";

// A restart: other processes let go of their files, then the pending renames run in their order as Windows'
// session manager (and Wine's wineboot -r) runs them: an empty target deletes, "!" replaces, a rename that
// fails is skipped; the value goes.
void Restart(FakeWindows& windows);

}  // namespace tilo::fake
