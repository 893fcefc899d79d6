// boxbot.exe: finds message boxes (dialogs of class #32770) in the Wine prefix, prints their caption and
// text as UTF-8 and clicks their buttons by id, so the end-to-end tests read and answer boxes in any language.
//
//   boxbot list [EXE]                 one line per visible box (of processes named EXE, if given)
//   boxbot click HWND ID              clicks button ID (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7) of box HWND
//   boxbot watch EXE STOPFILE [ID...] prints READY, then each new box of EXE as it appears, and answers the
//                                     boxes with the IDs in turn; ends with END once STOPFILE exists (TIMEOUT
//                                     after ten minutes)
//   boxbot watch EXE STOPFILE observe the same, but only prints: a person answers the boxes
//   boxbot post-quit CLASS            posts WM_QUIT to the top-level window of class CLASS (ends a stand-in
//                                     host); exit code 1 when there is none
//
// A box line: BOX <tab> hwnd <tab> exe <tab> caption <tab> text <tab> button ids <tab> clicked id (0: none)
// <tab> seen <tab> button labels, with backslash, tab, CR and LF written as \\ \t \r \n. "seen" is the
// system time at which boxbot first saw the box, in seconds since 1970 (the clock of the Linux host under
// Wine), within one poll (20 ms) of its appearance; the labels (comma-separated) are in the box's language. A box beyond the given answers is closed with its OK
// button, or else No, so that the program under test never hangs on it; the test sees it in the output.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTextControlId = 0xFFFF;  // the static text of a message box
constexpr int kButtonIds[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};
constexpr DWORD kPollMs = 20;
constexpr DWORD kWatchLimitMs = 10 * 60 * 1000;

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The file name of the process that owns a window, lower-cased.
std::string ProcessName(HWND window) {
    static std::map<DWORD, std::string> names;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (const auto known = names.find(pid); known != names.end()) return known->second;
    std::string name;
    if (const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t path[MAX_PATH * 2];
        DWORD size = sizeof path / sizeof path[0];
        if (QueryFullProcessImageNameW(process, 0, path, &size)) {
            const std::wstring full(path, size);
            name = Lower(Utf8(full.substr(full.find_last_of(L"\\/") + 1)));
        }
        CloseHandle(process);
    }
    return names[pid] = name;
}

struct Box {
    HWND window;
    std::string exe;
    std::string caption;
    std::string text;
    std::vector<int> buttons;
    std::vector<std::string> labels;
};

// Seconds since 1970-01-01 of the system clock.
double UnixSeconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ull) / 1e7;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM found) {
    wchar_t className[16];
    if (GetClassNameW(window, className, 16) && std::wstring(className) == L"#32770" && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// Visible message boxes; a box becomes visible only once its text is set.
std::vector<Box> FindBoxes(const std::string& exe) {
    std::vector<HWND> windows;
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&windows));
    std::vector<Box> boxes;
    for (const HWND window : windows) {
        Box box{window, ProcessName(window), Utf8(WindowText(window)), {}, {}, {}};
        if (!exe.empty() && box.exe != exe) continue;
        if (const HWND text = GetDlgItem(window, kTextControlId)) box.text = Utf8(WindowText(text));
        for (const int id : kButtonIds)
            if (const HWND button = GetDlgItem(window, id)) {
                box.buttons.push_back(id);
                box.labels.push_back(Utf8(WindowText(button)));
            }
        boxes.push_back(box);
    }
    return boxes;
}

void Click(HWND window, int id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void Print(const Box& box, int clicked, double seen) {
    std::string buttons, labels;
    for (const int id : box.buttons) buttons += (buttons.empty() ? "" : ",") + std::to_string(id);
    for (const std::string& label : box.labels) labels += (labels.empty() ? "" : ",") + Escaped(label);
    std::printf("BOX\t%p\t%s\t%s\t%s\t%s\t%d\t%.6f\t%s\n", static_cast<void*>(box.window),
                Escaped(box.exe).c_str(), Escaped(box.caption).c_str(), Escaped(box.text).c_str(), buttons.c_str(),
                clicked, seen, labels.c_str());
    std::fflush(stdout);
}

bool Has(const Box& box, int id) {
    for (const int button : box.buttons)
        if (button == id) return true;
    return false;
}

int Watch(const std::string& exe, const std::wstring& stopFile, const std::vector<int>& answers, bool observe) {
    std::printf("READY\n");
    std::fflush(stdout);
    std::set<HWND> seen;
    std::size_t next = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        const bool stopping = GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES;
        std::set<HWND> present;
        const double now = UnixSeconds();
        for (const Box& box : FindBoxes(exe)) {
            present.insert(box.window);
            if (seen.count(box.window)) continue;
            int clicked = 0;
            if (!observe) {
                clicked = next < answers.size() ? answers[next++] : Has(box, IDOK) ? IDOK : IDNO;
                Click(box.window, clicked);
            }
            Print(box, clicked, now);
        }
        seen = present;  // a closed box is forgotten, so a later box with a reused handle counts as new
        if (stopping) {
            std::printf("END\n");
            return 0;
        }
        if (GetTickCount() - start > kWatchLimitMs) {
            std::printf("TIMEOUT\n");
            return 1;
        }
        Sleep(kPollMs);
    }
}

std::wstring Wide(const char* text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

int Usage() {
    std::fprintf(stderr, "usage: boxbot list [EXE] | click HWND ID | watch EXE STOPFILE [ID...|observe] | "
                         "post-quit CLASS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "list" && argc <= 3) {
        const double now = UnixSeconds();
        for (const Box& box : FindBoxes(argc == 3 ? Lower(argv[2]) : std::string())) Print(box, 0, now);
        return 0;
    }
    if (command == "click" && argc == 4) {
        const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 16)));
        if (!IsWindow(window)) return 1;
        Click(window, std::atoi(argv[3]));
        return 0;
    }
    if (command == "post-quit" && argc == 3) {
        const HWND window = FindWindowW(Wide(argv[2]).c_str(), nullptr);
        return window && PostMessageW(window, WM_QUIT, 0, 0) ? 0 : 1;
    }
    if (command == "watch" && argc >= 4) {
        const bool observe = argc == 5 && std::string(argv[4]) == "observe";
        std::vector<int> answers;
        for (int i = 4; i < argc && !observe; ++i) answers.push_back(std::atoi(argv[i]));
        return Watch(Lower(argv[2]), Wide(argv[3]), answers, observe);
    }
    return Usage();
}
