// The environment, child processes and the shell. shell32 is loaded only to start the host.
#include <vector>

#include "platform/win32/code_pages.h"
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {

std::string Win32Processes::EnvironmentVariable(const std::string& name, std::uint32_t bufferChars) {
    std::string value(bufferChars, '\0');
    const DWORD length = ::GetEnvironmentVariableA(name.c_str(), value.data(), bufferChars);
    // 0: missing; bufferChars or more: the size the value would need, nothing was copied.
    value.resize(length < bufferChars ? length : 0);
    return value;
}

namespace {

// The attribute list that makes a child inherit the named handle and no other (Windows Vista on); none for no
// handle.
class InheritOnly {
public:
    explicit InheritOnly(HANDLE handle) : handle_(handle) {
        if (handle == nullptr) return;
        using InitializeFunction = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, PSIZE_T);
        using UpdateFunction = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, PVOID, SIZE_T, PVOID,
                                             PSIZE_T);
        const auto initialize = KernelFunction<InitializeFunction>("InitializeProcThreadAttributeList");
        const auto update = KernelFunction<UpdateFunction>("UpdateProcThreadAttribute");
        if (initialize == nullptr || update == nullptr) return;
        SIZE_T size = 0;
        initialize(nullptr, 1, 0, &size);
        storage_.resize(size);
        const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!initialize(list, 1, 0, &size)) return;
        if (!update(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_, sizeof handle_, nullptr, nullptr)) {
            Delete(list);
            return;
        }
        list_ = list;
    }
    ~InheritOnly() {
        if (list_ != nullptr) Delete(list_);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
    // nullptr where Windows has no such list: the child then inherits every inheritable handle.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    static void Delete(LPPROC_THREAD_ATTRIBUTE_LIST list) {
        using DeleteFunction = void(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST);
        if (const auto remove = KernelFunction<DeleteFunction>("DeleteProcThreadAttributeList")) remove(list);
    }

    HANDLE handle_;
    std::vector<std::uint8_t> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

ProcessHandle Win32Processes::StartProcess(const std::string& application, const std::string& commandLine,
                                           std::uint32_t creationFlags, std::uint16_t showWindow,
                                           PipeHandle standardOutput) {
    static_assert(sizeof(STARTUPINFOA) == 68, "the 32-bit STARTUPINFOA");
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = showWindow;
    const HANDLE output = ToHandle(standardOutput);
    const InheritOnly inheritOnly(output);
    if (standardOutput) {
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdOutput = output;
        if (inheritOnly.List() != nullptr) {
            startup.StartupInfo.cb = sizeof startup;
            startup.lpAttributeList = inheritOnly.List();
            creationFlags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    PROCESS_INFORMATION started;
    // CreateProcessA may write into the command line, so it gets a copy of its own.
    std::string mutableCommandLine = commandLine;
    if (!::CreateProcessA(application.c_str(), mutableCommandLine.data(), nullptr, nullptr, static_cast<bool>(standardOutput),
                          creationFlags, nullptr, nullptr, &startup.StartupInfo, &started))
        return {};
    const UniqueHandle thread(started.hThread);
    return FromNative<ProcessHandle>(started.hProcess);
}

// Nothing here allocates or throws: the two ends need no cleanup for an exception.
bool Win32Processes::CreateOutputPipe(PipeHandle& read, PipeHandle& write, std::uint32_t size) noexcept {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    UniqueHandle readEnd, writeEnd;
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &inheritable, size) ||
        !::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0))
        return false;
    read = FromNative<PipeHandle>(readEnd.release());
    write = FromNative<PipeHandle>(writeEnd.release());
    return true;
}

bool Win32Processes::PipeBytesWaiting(PipeHandle read, std::uint32_t& bytes) {
    DWORD available = 0;
    const BOOL ok = ::PeekNamedPipe(ToHandle(read), nullptr, 0, nullptr, &available, nullptr);
    bytes = available;
    return ok;
}

bool Win32Processes::ReadPipe(PipeHandle read, void* buffer, std::uint32_t size, std::uint32_t& done) {
    DWORD got = 0;
    const BOOL ok = ::ReadFile(ToHandle(read), buffer, size, &got, nullptr);
    done = got;
    return ok;
}

void Win32Processes::ClosePipe(PipeHandle pipe) { ::CloseHandle(ToHandle(pipe)); }

bool Win32Processes::WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
    return ::WaitForSingleObject(ToHandle(process), milliseconds) == WAIT_OBJECT_0;
}

void Win32Processes::TerminateProcess(ProcessHandle process, std::uint32_t exitCode) {
    ::TerminateProcess(ToHandle(process), exitCode);
}

void Win32Processes::CloseProcess(ProcessHandle process) { ::CloseHandle(ToHandle(process)); }

void Win32Processes::OemToChar(std::string& text) {
    // What OemToCharBuffA does, through UTF-16, without user32: every byte of the OEM code page to the ANSI one.
    // A text that does not convert stays as it was.
    if (std::string converted = Recode(text, CP_OEMCP, CP_ACP); !converted.empty()) text = std::move(converted);
}

std::intptr_t Win32Processes::ShellExecute(const std::string& verb, const std::string& file,
                                           const std::string& parameters, const std::string& directory, int show) {
    static LazyFunction<decltype(&::ShellExecuteA)> lookup{"shell32.dll", "ShellExecuteA"};
    const auto shellExecute = lookup.get();
    if (shellExecute == nullptr) return SE_ERR_DLLNOTFOUND;
    return reinterpret_cast<std::intptr_t>(
        shellExecute(nullptr, verb.c_str(), file.c_str(), parameters.c_str(), directory.c_str(), show));
}

void Win32Processes::ExitProcess(std::uint32_t code) { ::ExitProcess(code); }

}  // namespace tilo::win32
