// tilo.exe, the stand-in host of the end-to-end tests (a test fixture, not part of the product). It does what
// the real host does for the updater: while it runs it holds the 64-byte paging-file mapping "tilo_memfile"
// and owns a top-level window of class "TTiloMainForm", and it quits on WM_QUIT.
//
//   tilo.exe [hold [until PATH]] [show]
//     hold   keeps "mavu.3bs" in its own folder open with no sharing until it quits; with "until PATH", until the
//            file PATH exists (the test's signal), and on WM_QUIT it waits for that signal before it lets go,
//            as a Tilo that is slow to close
//     show   shows its window (for a person watching the demo)
//
// With %TILO_HOST_SINGLE% set it is a single-instance program: when the mapping already exists at its start, it
// takes itself for a second copy and exits at once with code 3.
//
// Variables missing from its environment are taken from C:\tilo-harness\host-env.txt when it exists: how the
// harness reaches a host that the desktop shell started with the shell's own environment.
//
// It appends lines to a log, %TILO_HOST_LOG% or else started.log beside it, tab-separated:
//   started <cwd> <arguments> <parent>   at once; <parent> is the exe name of the process that started it
//   second-copy                 when it exits because the mapping already existed
//   ready <holding|not-holding|hold-failed:ERROR>   once the mapping, the window and the file are in place
//   released                    when the signal came and the file was let go
//   quit                        after WM_QUIT, with everything let go
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <tlhelp32.h>

#include <cstdlib>
#include <string>

namespace {

constexpr UINT_PTR kSignalTimer = 1;
constexpr UINT kSignalCheckMs = 10;
HANDLE heldFile = INVALID_HANDLE_VALUE;
std::string logPath;
std::string releaseSignal;  // the file whose appearance lets the hold go; empty: held until the host quits

std::string ModuleFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

void Log(const std::string& line) {
    const HANDLE log = CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(log);
}

// The harness's settings for a host that the desktop shell started with the shell's own environment: lines
// NAME=VALUE in C:\tilo-harness\host-env.txt, each taken where the environment does not have it already.
void TakeHarnessEnvironment() {
    const HANDLE file = CreateFileA("C:\\tilo-harness\\host-env.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char text[4096] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    std::string rest(text, read);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string line = rest.substr(0, end);
        rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        if (GetEnvironmentVariableA(name.c_str(), nullptr, 0) == 0)
            SetEnvironmentVariableA(name.c_str(), line.substr(equals + 1).c_str());
    }
}

std::string ParentName() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return "?";
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    std::string name = "?";
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == parent) name = entry.szExeFile;
    CloseHandle(snapshot);
    return name;
}

void ReleaseFile() {
    if (heldFile != INVALID_HANDLE_VALUE) CloseHandle(heldFile);
    heldFile = INVALID_HANDLE_VALUE;
}

bool Signalled() { return GetFileAttributesA(releaseSignal.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Lets go of the file once the signal is there; true when it did.
bool ReleaseOnSignal() {
    if (heldFile == INVALID_HANDLE_VALUE || releaseSignal.empty() || !Signalled()) return false;
    ReleaseFile();
    Log("released");
    return true;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (ReleaseOnSignal()) KillTimer(window, kSignalTimer);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const std::string folder = ModuleFolder();
    TakeHarnessEnvironment();
    char logVariable[MAX_PATH];
    const DWORD logLength = GetEnvironmentVariableA("TILO_HOST_LOG", logVariable, MAX_PATH);
    logPath = logLength > 0 && logLength < MAX_PATH ? std::string(logVariable, logLength) : folder + "started.log";

    char currentDirectory[MAX_PATH];
    const DWORD currentLength = GetCurrentDirectoryA(MAX_PATH, currentDirectory);
    std::string arguments;
    for (int i = 1; i < __argc; ++i) arguments += (i > 1 ? " " : "") + std::string(__argv[i]);
    Log("started\t" + std::string(currentDirectory, currentLength) + "\t" + arguments + "\t" + ParentName());

    bool hold = false, show = false;
    for (int i = 1; i < __argc; ++i) {
        const std::string argument = __argv[i];
        if (argument == "hold") {
            hold = true;
            if (i + 2 < __argc && std::string(__argv[i + 1]) == "until") {
                releaseSignal = __argv[i + 2];
                i += 2;
            }
        } else if (argument == "show") {
            show = true;
        }
    }

    const HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "tilo_memfile");
    if (GetLastError() == ERROR_ALREADY_EXISTS && GetEnvironmentVariableA("TILO_HOST_SINGLE", nullptr, 0) > 0) {
        Log("second-copy");
        return 3;
    }

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TTiloMainForm";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(0, "TTiloMainForm", "Tilo (stand-in host)", WS_OVERLAPPEDWINDOW,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
    if (show) ShowWindow(window, SW_SHOWNORMAL);

    std::string state = "not-holding";
    if (hold) {
        heldFile = CreateFileA((folder + "mavu.3bs").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        state = heldFile != INVALID_HANDLE_VALUE ? "holding" : "hold-failed:" + std::to_string(GetLastError());
        if (heldFile != INVALID_HANDLE_VALUE && !releaseSignal.empty())
            SetTimer(window, kSignalTimer, kSignalCheckMs, nullptr);
    }
    Log("ready\t" + state);

    // WM_QUIT, posted to the window or the thread, ends the loop.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Asked to quit while the test has not yet let the hold go: closing takes until it does.
    while (heldFile != INVALID_HANDLE_VALUE && !releaseSignal.empty() && !ReleaseOnSignal()) Sleep(kSignalCheckMs);
    ReleaseFile();
    if (mapping) CloseHandle(mapping);
    Log("quit");
    return 0;
}
