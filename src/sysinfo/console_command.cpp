// Capturing what a console command prints: run it through the system's command interpreter with its standard
// output redirected into a temporary file, then read that file back as text lines.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/owned.h"
#include "sysinfo/windows_edition.h"

namespace tilo {
namespace {

// Temp is taken whole, whatever its length (32767 is the most a variable can hold).
constexpr std::uint32_t kTempBufferChars = 32767;
constexpr std::uint32_t kConsoleCreationFlags = kCreateNewConsole | kCreateNewProcessGroup;  // 0x210
constexpr int kTempNameLetters = 8;
constexpr std::uint32_t kReadChunkBytes = 64 * 1024;
constexpr std::uint32_t kCommandWaitMs = 5000;
constexpr std::uint32_t kEndWaitMs = 1000;

// Inside double quotes cmd.exe still ends the path at a quote, expands %variables% (and !variables! where
// delayed expansion is on) and ends the command at a line break: a Temp holding any of them is not used.
bool TakenLiterallyInQuotes(const std::string& path) {
    for (const char c : path)
        if (c == '"' || c == '%' || c == '!' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Eight letters a..z, no extension.
std::string TempFileName(PseudoRandom& random) {
    std::string name;
    for (int i = 0; i < kTempNameLetters; ++i) name += static_cast<char>('a' + random.Next(26));
    return name;
}

// The file's bytes, read in large chunks; a file that does not open reads as empty, and a failed read
// ends the text where it failed.
std::string ReadWholeFile(Files& files, const std::string& path) {
    const OwnedFile file(files, files.Open(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal));
    std::string content;
    if (!file) return content;
    std::vector<char> chunk(kReadChunkBytes);
    std::uint32_t done = 0;
    while (files.Read(file.get(), chunk.data(), kReadChunkBytes, done) && done != 0)
        content.append(chunk.data(), done);
    return content;
}

// Each line of the text followed by CR LF. A line ends at LF or CR LF. The first line is taken before
// the end is tested, so an empty text gives one CR LF.
std::string AsCrLfLines(const std::string& content) {
    std::string lines;
    std::size_t start = 0;
    do {
        const std::size_t lf = content.find('\n', start);
        std::size_t end = lf == std::string::npos ? content.size() : lf;
        if (lf != std::string::npos && end > start && content[end - 1] == '\r') --end;
        lines.append(content, start, end - start);
        lines += "\r\n";
        start = lf == std::string::npos ? content.size() : lf + 1;
    } while (start < content.size());
    return lines;
}

}  // namespace

std::string RunConsoleCommand(Platform& platform, PseudoRandom& random, const std::string& command) {
    // The system's own interpreter, never one that the user's environment names: this process runs elevated.
    std::string interpreter = platform.system.SystemDirectory();
    if (interpreter.empty()) return {};
    AddTrailingBackslash(interpreter);
    interpreter += "cmd.exe";
    std::string outputPath = platform.processes.EnvironmentVariable("Temp", kTempBufferChars);
    AddTrailingBackslash(outputPath);
    outputPath += TempFileName(random);
    if (!TakenLiterallyInQuotes(outputPath)) return {};
    // /d: no AutoRun command of the user's or the machine's command processor settings runs first.
    const std::string commandLine = "\"" + interpreter + "\" /d /c " + command + " > \"" + outputPath + "\"";
    Processes& processes = platform.processes;
    const OwnedProcess child(processes,
                             processes.StartProcess(interpreter, commandLine, kConsoleCreationFlags, kSwHide));
    if (child && !processes.WaitForProcess(child.get(), kCommandWaitMs)) {
        // A command that does not end in time gives no output; it must not hold up the update.
        processes.TerminateProcess(child.get(), 1);
        processes.WaitForProcess(child.get(), kEndWaitMs);  // it lets go of the output file
        platform.files.Delete(outputPath);
        return {};
    }
    // Whether it started or not, whatever the file holds is read: a missing file reads as empty.
    std::string output = AsCrLfLines(ReadWholeFile(platform.files, outputPath));
    platform.files.Delete(outputPath);  // a file that cannot be deleted stays; the output is still good
    platform.processes.OemToChar(output);
    return output;
}

}  // namespace tilo
