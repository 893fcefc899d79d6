// exit-code.exe, a test program: runs a command line, waits for it, and prints its whole exit code, which the
// exit status of a process under Wine (its low 8 bits) cannot carry: 3010 would read as 194.
//
//   exit-code.exe PROGRAM [ARGUMENTS...]
//
// Prints "exit: <code>"; exits 0 unless the program cannot be started.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: exit-code.exe PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        const std::string argument = argv[i];
        commandLine += argument.find(' ') == std::string::npos ? argument : '"' + argument + '"';
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        std::printf("CreateProcess failed: %lu\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    std::printf("exit: %lu\n", code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
}
