// Capturing what a console command prints: run it through the command interpreter with its standard
// output redirected into a temporary file, then read that file back as text lines.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/owned.h"
#include "sysinfo/windows_edition.h"

namespace tilo {
namespace {

constexpr std::uint32_t kComSpecBufferChars = 260;
// Temp is taken whole, whatever its length (32767 is the most a variable can hold).
constexpr std::uint32_t kTempBufferChars = 32767;
constexpr std::uint32_t kConsoleCreationFlags = kCreateNewConsole | kCreateNewProcessGroup;  // 0x210
constexpr int kTempNameLetters = 8;
constexpr std::uint32_t kReadChunkBytes = 64 * 1024;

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
    const std::string comSpec = platform.processes.EnvironmentVariable("ComSpec", kComSpecBufferChars);
    if (comSpec.empty()) return {};
    std::string outputPath = platform.processes.EnvironmentVariable("Temp", kTempBufferChars);
    AddTrailingBackslash(outputPath);
    outputPath += TempFileName(random);
    const std::string commandLine = comSpec + " /c " + command + " > \"" + outputPath + "\"";
    // Whether it started or not, whatever the file holds is read: a missing file reads as empty.
    platform.processes.RunAndWait(commandLine, kConsoleCreationFlags, kSwHide);
    std::string output = AsCrLfLines(ReadWholeFile(platform.files, outputPath));
    platform.files.Delete(outputPath);  // a file that cannot be deleted stays; the output is still good
    platform.processes.OemToChar(output);
    return output;
}

}  // namespace tilo
