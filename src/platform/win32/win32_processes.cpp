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

ProcessHandle Win32Processes::StartProcess(const std::string& application, const std::string& commandLine,
                                           std::uint32_t creationFlags, std::uint16_t showWindow) {
    static_assert(sizeof(STARTUPINFOA) == 68, "the 32-bit STARTUPINFOA");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showWindow;
    PROCESS_INFORMATION started{};
    // CreateProcessA may write into the command line, so it gets a copy of its own.
    std::vector<char> mutableCommandLine(commandLine.begin(), commandLine.end());
    mutableCommandLine.push_back('\0');
    if (!::CreateProcessA(application.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE, creationFlags,
                          nullptr, nullptr, &startup, &started))
        return 0;
    const UniqueHandle thread(started.hThread);
    return reinterpret_cast<ProcessHandle>(started.hProcess);
}

bool Win32Processes::WaitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
    return ::WaitForSingleObject(reinterpret_cast<HANDLE>(process), milliseconds) == WAIT_OBJECT_0;
}

void Win32Processes::TerminateProcess(ProcessHandle process, std::uint32_t exitCode) {
    ::TerminateProcess(reinterpret_cast<HANDLE>(process), exitCode);
}

void Win32Processes::CloseProcess(ProcessHandle process) { ::CloseHandle(reinterpret_cast<HANDLE>(process)); }

void Win32Processes::OemToChar(std::string& text) {
    // What OemToCharBuffA does, through UTF-16, without user32: every byte of the OEM code page to the ANSI one.
    // A text that does not convert stays as it was.
    if (std::string converted = Recode(text, CP_OEMCP, CP_ACP); !converted.empty()) text = std::move(converted);
}

std::intptr_t Win32Processes::ShellExecute(const std::string& verb, const std::string& file,
                                           const std::string& parameters, const std::string& directory, int show) {
    static const auto shellExecute = SystemFunction<decltype(&::ShellExecuteA)>("shell32.dll", "ShellExecuteA");
    if (shellExecute == nullptr) return SE_ERR_DLLNOTFOUND;
    return reinterpret_cast<std::intptr_t>(
        shellExecute(nullptr, verb.c_str(), file.c_str(), parameters.c_str(), directory.c_str(), show));
}

bool Win32Processes::IsUserAnAdmin() {
    // What shell32's IsUserAnAdmin documents itself to be: the token is a member of the Administrators group.
    static const auto makeSid = AdvapiFunction<decltype(&::CreateWellKnownSid)>("CreateWellKnownSid");
    static const auto isMember = AdvapiFunction<decltype(&::CheckTokenMembership)>("CheckTokenMembership");
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL member = FALSE;
    return makeSid != nullptr && isMember != nullptr &&
           makeSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
           isMember(nullptr, administrators, &member) && member;
}

}  // namespace tilo::win32
