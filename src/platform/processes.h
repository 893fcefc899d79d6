#pragma once
// Environment, child processes and the shell.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/handle.h"

namespace tilo {

inline constexpr std::uint32_t kCreateNewConsole = 0x10u;
inline constexpr std::uint32_t kCreateNewProcessGroup = 0x200u;
inline constexpr std::uint16_t kSwHide = 0;
inline constexpr int kSwShowNormal = 1;


inline constexpr std::uint32_t kErrorProcNotFound = 127;

// A process that has a file open, as the Restart Manager names it.
struct FileHolder {
    std::uint32_t processId = 0;
    std::string applicationName;  // strAppName, in the ANSI code page
    std::uint32_t sessionId = 0;
    std::string imagePath;        // the process's image file; empty when it cannot be asked (or the id was reused)
};

// The calls of a start through the desktop shell, in their order.
enum class ShellStep {
    Apartment,        // CoInitializeEx
    ShellWindows,     // CoCreateInstance(CLSID_ShellWindows)
    DesktopWindow,    // IShellWindows::FindWindowSW(SWC_DESKTOP)
    DesktopView,      // the top-level browser, its active view, the view's background object
    ShellDispatch,    // IShellFolderViewDual::get_Application, IShellDispatch2
    Arguments,        // the BSTRs of the call
    ShellExecute,     // IShellDispatch2::ShellExecute
    Timeout,          // the shell did not answer in time; the thread may still be in one of the calls above
};

struct ShellStartResult {
    ShellStep step;
    std::int32_t result;  // the HRESULT of that step
};

class Processes {
public:
    // GetEnvironmentVariableA into a buffer of `bufferChars` characters; empty when missing or too long.
    virtual std::string EnvironmentVariable(const std::string& name, std::uint32_t bufferChars) = 0;
    // CreateProcessA(application, commandLine, nullptr, nullptr, inherit, creationFlags, nullptr, nullptr, ...) with
    // STARTF_USESHOWWINDOW and `showWindow`; the process handle (its thread's is closed), 0 when it did not start.
    // With a `standardOutput` pipe end: STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES with that end as hStdOutput
    // (no input, no error output), inherit TRUE and, where Windows has it, PROC_THREAD_ATTRIBUTE_HANDLE_LIST
    // naming that end alone; without one, inherit FALSE.
    virtual ProcessHandle StartProcess(const std::string& application, const std::string& commandLine,
                                       std::uint32_t creationFlags, std::uint16_t showWindow,
                                       PipeHandle standardOutput) = 0;
    // CreatePipe(&read, &write, inheritable, size), then SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0): of
    // the two ends only the write end can be inherited. false when either fails (nothing is left open).
    virtual bool CreateOutputPipe(PipeHandle& read, PipeHandle& write, std::uint32_t size) = 0;
    // PeekNamedPipe(read, nullptr, 0, nullptr, &bytes, nullptr): what a read would return at once. false when it
    // fails, as it does (ERROR_BROKEN_PIPE) once the pipe is empty and no write end is open anywhere.
    virtual bool PipeBytesWaiting(PipeHandle read, std::uint32_t& bytes) = 0;
    // ReadFile; false on failure.
    virtual bool ReadPipe(PipeHandle read, void* buffer, std::uint32_t size, std::uint32_t& done) = 0;
    // CloseHandle.
    virtual void ClosePipe(PipeHandle pipe) = 0;
    // WaitForSingleObject(process, milliseconds): true when the process has ended.
    virtual bool WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) = 0;
    // TerminateProcess.
    virtual void TerminateProcess(ProcessHandle process, std::uint32_t exitCode) = 0;
    // CloseHandle.
    virtual void CloseProcess(ProcessHandle process) = 0;
    // OemToCharA in place (the length does not change).
    virtual void OemToChar(std::string& text) = 0;
    // ShellExecuteA(nullptr, verb, file, parameters, directory, show); the raw result.
    virtual std::intptr_t ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                                       const std::string& directory, int show) = 0;
    // The desktop shell's own ShellExecute, so that the program gets the shell's token, on a thread of its own that
    // is waited for `milliseconds` at most: CoCreateInstance of ShellWindows, FindWindowSW(SWC_DESKTOP), the
    // top-level browser's active view, its background object's Application, IShellDispatch2::ShellExecute(file,
    // parameters, directory, "", show). The call it stopped at, with that call's own HRESULT (FindWindowSW
    // stops the chain also with S_FALSE, no desktop window); ShellStep::Timeout when the wait ran out.
    virtual ShellStartResult ShellExecuteThroughShell(const std::string& file, const std::string& parameters,
                                                      const std::string& directory, int show,
                                                      std::uint32_t milliseconds) = 0;
    // The Restart Manager's holders of a file (rstrtmgr.dll, from the system folder): RmStartSession,
    // RmRegisterResources(path), RmGetList (again with room for all while it answers ERROR_MORE_DATA),
    // RmEndSession; for each holder OpenProcess and QueryFullProcessImageNameA, its creation time matched against
    // the one the Restart Manager gave. 0, or the Windows error of the call that failed (ERROR_PROC_NOT_FOUND:
    // no Restart Manager on this Windows).
    virtual std::uint32_t ListFileHolders(const std::string& path, std::vector<FileHolder>& holders) = 0;
    // ExitProcess: the process ends with `code`; it does not return.
    virtual void ExitProcess(std::uint32_t code) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~Processes() = default;
};

}  // namespace tilo
