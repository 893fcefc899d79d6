// core-driver.exe: runs parts of the core against the real Windows (or Wine) through the Win32 seam, one
// command per run, and prints what they did, so the end-to-end tests can check the core's work on Windows
// without switches in the product.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "package/install_embedded_file.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "shared/scan_agreement.h"
#include "sysinfo/windows_edition.h"
#include "update/host_discovery.h"
#include "update/start_up.h"

namespace {

using tilo::Platform;
using Arguments = std::vector<std::string>;

// The description of the running Windows and the 64-bit flag derived from it.
int DescribeWindowsCommand(Platform& platform, const Arguments&) {
    bool is64BitWindows = false;
    const std::string description = tilo::DescribeWindows(platform, is64BitWindows);
    std::printf("description: %s\n64-bit: %s\n", description.c_str(), is64BitWindows ? "true" : "false");
    return 0;
}

// Finds a resource of this program by name and type and prints its size and SHA-256 (hashed in two pieces).
int ResourceDigestCommand(Platform& platform, const Arguments& arguments) {
    const tilo::ResourceBytes resource = platform.image.FindResource(arguments[0], arguments[1]);
    if (!resource.found) {
        std::printf("found: no\n");
        return 1;
    }
    const std::uint32_t half = resource.size / 2;
    tilo::Sha256Digest digest{};
    if (!platform.digests.Sha256({{resource.data, half}, {resource.data + half, resource.size - half}}, digest)) {
        std::printf("found: yes\nsize: %u\nsha256: unavailable\n", static_cast<unsigned>(resource.size));
        return 1;
    }
    std::printf("found: yes\nsize: %u\nsha256: ", static_cast<unsigned>(resource.size));
    for (const std::uint8_t byte : digest) std::printf("%02x", byte);
    std::printf("\n");
    return 0;
}

// Shows one message box through the seam (A or Ex) and prints the button that closed it.
int MessageBoxCommand(Platform& platform, const Arguments& arguments) {
    const auto style = static_cast<std::uint32_t>(std::strtoul(arguments[1].c_str(), nullptr, 0));
    const auto language = static_cast<std::uint16_t>(std::strtoul(arguments[2].c_str(), nullptr, 0));
    const int result = arguments[0] == "ex"
                           ? platform.dialogs.MessageBoxExA(arguments[4], arguments[3], style, language)
                           : platform.dialogs.MessageBoxA(arguments[4], arguments[3], style);
    std::printf("result: %d\n", result);
    return 0;
}

// The shared state as the program entry and the update sequence set it up before discovery and installation.
void SetUpLikeTheUpdate(Platform& platform, tilo::SharedState& state) {
    tilo::InitSharedState(platform, state);
    state.HostName = "Tilo";
    state.CaptionRussian = "Обновление программы \"Тило\"";
    state.CaptionEnglish = "Tilo update";
}

// Milliseconds between two QueryPerformanceCounter readings.
double ElapsedMs(const LARGE_INTEGER& start, const LARGE_INTEGER& stop) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(stop.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Where the host is installed, as the update would find it.
int DiscoverHostCommand(Platform& platform, const Arguments&) {
    tilo::SharedState state;
    SetUpLikeTheUpdate(platform, state);
    const bool read = tilo::DiscoverHost(platform, state);
    std::printf("discovered: %s\nhost folder: %s\nuninstall key path: %s\nadmin: %s\n", read ? "yes" : "no",
                state.HostFolder.c_str(), state.UninstallKeyPath.c_str(), state.UserIsAdmin ? "true" : "false");
    return read ? 0 : 1;
}

// Writes the carried package to TARGET as the update does, and times the write. With SIGNAL, it makes that
// file at the first refused replacement: the word a test's holder waits for to let go.
int InstallPackageCommand(Platform& platform, const Arguments& arguments) {
    tilo::SharedState state;
    SetUpLikeTheUpdate(platform, state);
    const std::string signal = arguments.size() > 1 ? arguments[1] : std::string();
    const auto onRefused = [&](int attempt, std::uint32_t error) {
        std::printf("refused: attempt %d, error %u\n", attempt, static_cast<unsigned>(error));
        std::fflush(stdout);
        if (attempt != 1 || signal.empty()) return;
        const HANDLE made = CreateFileA(signal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
    };
    LARGE_INTEGER start, stop;
    QueryPerformanceCounter(&start);
    const tilo::InstallResult result =
        tilo::InstallEmbeddedFile(platform, state, "mavu", "3bs", arguments[0], tilo::WhenHeld::GiveUp, onRefused);
    QueryPerformanceCounter(&stop);
    const char* name = result.outcome == tilo::InstallOutcome::Installed      ? "installed"
                       : result.outcome == tilo::InstallOutcome::TargetLocked ? "target-locked"
                                                                              : "failed";
    std::printf("result: %s\nattempts: %d\nerror: %u\nms: %.3f\n", name, result.attempts,
                static_cast<unsigned>(result.error), ElapsedMs(start, stop));
    return result.outcome == tilo::InstallOutcome::Installed ? 0 : 1;
}

// A plain CopyFileA, timed the same way, to set the package write beside.
int CopyFileCommand(Platform&, const Arguments& arguments) {
    LARGE_INTEGER start, stop;
    QueryPerformanceCounter(&start);
    const BOOL copied = CopyFileA(arguments[0].c_str(), arguments[1].c_str(), FALSE);
    QueryPerformanceCounter(&stop);
    std::printf("result: %s\nms: %.3f\n", copied ? "copied" : "failed", ElapsedMs(start, stop));
    return copied ? 0 : 1;
}

// Holds PATH open, sharing nothing, until the file SIGNAL exists (the test's word), then lets go.
int HoldOpenUntilSignal(const Arguments& arguments, DWORD access, DWORD disposition) {
    const HANDLE file = CreateFileA(arguments[0].c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("hold-failed: %lu\n", GetLastError());
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    while (GetFileAttributesA(arguments[1].c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(10);
    CloseHandle(file);
    std::printf("released\n");
    return 0;
}

// Holds PATH as a run of an updater writing its temporary file does (created anew, for writing); the file stays.
int HoldFileCommand(Platform&, const Arguments& arguments) {
    return HoldOpenUntilSignal(arguments, GENERIC_WRITE, CREATE_ALWAYS);
}

// Holds the existing file PATH for reading, as a program that is not Tilo (a backup, an antivirus, a hung second
// copy) does.
int HoldUntilCommand(Platform&, const Arguments& arguments) {
    return HoldOpenUntilSignal(arguments, GENERIC_READ, OPEN_EXISTING);
}

// The language reader's scan as this build runs it: the width it takes, and whether every width the
// processor has finds what the byte scan finds.
int LanguageScanCommand(Platform&, const Arguments&) {
    using tilo::ScanWidth;
    static const struct {
        ScanWidth width;
        const char* name;
    } kWidths[] = {{ScanWidth::Bytes, "bytes"}, {ScanWidth::Sse2, "sse2"}, {ScanWidth::Avx2, "avx2"}};
    int code = 0;
    for (const auto& row : kWidths) {
        if (row.width == tilo::ReaderScanWidth()) std::printf("reader: %s\n", row.name);
        if (!tilo::ScanWidthAvailable(row.width)) continue;
        const auto wrong = tilo::testing::FirstScanDisagreement(row.width, 20261212, 4000);
        std::printf("%s: %s\n", row.name, wrong.found ? "differs" : "agrees");
        if (wrong.found) code = 1;
    }
    return code;
}

// The seam's OEM-to-ANSI conversion (through UTF-16, in kernel32) beside user32's OemToCharBuffA, over every
// byte but 0, in this process's code pages.
int OemToCharCommand(Platform& platform, const Arguments&) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    std::string converted = all, expected = all;
    platform.processes.OemToChar(converted);
    OemToCharBuffA(expected.data(), expected.data(), static_cast<DWORD>(expected.size()));
    int differ = converted.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < std::min(converted.size(), expected.size()); ++i)
        if (converted[i] != expected[i]) ++differ;
    std::printf("code pages: %u %u\ndiffer: %d\n", GetOEMCP(), GetACP(), differ);
    return differ == 0 ? 0 : 1;
}

struct Command {
    const char* name;
    const char* parameters;
    std::size_t count;
    int (*run)(Platform&, const Arguments&);
};

const Command kCommands[] = {
    {"describe-windows", "", 0, DescribeWindowsCommand},
    {"resource-digest", "NAME TYPE", 2, ResourceDigestCommand},
    {"message-box", "a|ex STYLE LANGUAGE CAPTION TEXT", 5, MessageBoxCommand},
    {"discover-host", "", 0, DiscoverHostCommand},
    {"install-package", "TARGET", 1, InstallPackageCommand},
    {"install-package-signalling", "TARGET SIGNAL", 2, InstallPackageCommand},
    {"copy-file", "SOURCE TARGET", 2, CopyFileCommand},
    {"hold-file", "PATH SIGNAL", 2, HoldFileCommand},
    {"hold-until", "PATH STOP", 2, HoldUntilCommand},
    {"language-scan", "", 0, LanguageScanCommand},
    {"oem-to-char", "", 0, OemToCharCommand},
};

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  core-driver %s %s\n", command.name, command.parameters);
    return 2;
}

}  // namespace

int main() {
    tilo::win32::Win32Platform windows;
    Arguments arguments = windows.platform.system.CommandLineArguments();
    if (arguments.empty()) return Usage();
    const std::string name = arguments.front();
    arguments.erase(arguments.begin());
    for (const Command& command : kCommands)
        if (name == command.name) {
            if (arguments.size() != command.count) return Usage();
            const int code = command.run(windows.platform, arguments);
            std::fflush(stdout);
            return code;
        }
    return Usage();
}
