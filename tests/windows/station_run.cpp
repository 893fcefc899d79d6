// station-run.exe, a test program: runs a command line on a window station of its own, which nobody can see,
// as a service's programs run, and tells how it ended.
//
//   station-run.exe TIMEOUT_MS PROGRAM [ARGUMENTS...]
//
// Prints "station: <name>", then "exit: <code>" when the program ended within the time, or "hung" when it had
// to be ended (a box that nobody can answer); exits 0 unless the station or the process cannot be made.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: station-run.exe TIMEOUT_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const DWORD timeout = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    std::string commandLine;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) commandLine += ' ';
        const std::string argument = argv[i];
        commandLine += argument.find(' ') == std::string::npos ? argument : '"' + argument + '"';
    }

    const char* name = "tilo-test-station";
    HWINSTA station = CreateWindowStationA(name, 0, WINSTA_ALL_ACCESS, nullptr);
    if (station == nullptr) {
        std::printf("CreateWindowStation failed: %lu\n", GetLastError());
        return 1;
    }
    // A desktop is made in the window station of the calling process: switch there for the call.
    const HWINSTA own = GetProcessWindowStation();
    SetProcessWindowStation(station);
    HDESK desktop = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    const DWORD desktopError = GetLastError();
    SetProcessWindowStation(own);
    if (desktop == nullptr) {
        std::printf("CreateDesktop failed: %lu\n", desktopError);
        return 1;
    }
    std::printf("station: %s\n", name);
    std::fflush(stdout);

    std::string desktopName = std::string(name) + "\\Default";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktopName.data();
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        std::printf("CreateProcess failed: %lu\n", GetLastError());
        return 1;
    }
    if (WaitForSingleObject(started.hProcess, timeout) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        std::printf("exit: %lu\n", code);
    } else {
        TerminateProcess(started.hProcess, 255);
        std::printf("hung\n");
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    CloseDesktop(desktop);
    CloseWindowStation(station);
    return 0;
}
