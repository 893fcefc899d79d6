// Capturing what a console command prints: the system's command interpreter writes its standard output into an
// anonymous pipe, whose write end is the one handle it inherits. No file is involved, so nothing another user
// can create or link in a temporary folder is ever written or read, and the command line holds no redirection.
#include <cstdint>
#include <string>

#include "core/text.h"
#include "platform/owned.h"
#include "sysinfo/windows_edition.h"

namespace tilo {
namespace {

constexpr std::uint32_t kConsoleCreationFlags = kCreateNewConsole | kCreateNewProcessGroup;  // 0x210
// Room for every banner: the child never waits for us to read.
constexpr std::uint32_t kPipeBytes = 64 * 1024;
constexpr std::uint32_t kReadChunkBytes = 64 * 1024;
// The command gets 5 seconds in all, in waits short enough to keep a pipe of longer output drained meanwhile.
constexpr std::uint32_t kCommandWaitMs = 5000;
constexpr std::uint32_t kWaitSliceMs = 50;
constexpr std::uint32_t kEndWaitMs = 1000;

// What the pipe holds now, read without waiting: a read for no more than is there returns at once, and a
// grandchild that inherited the write end cannot keep us waiting. False once the pipe fails or breaks.
bool ReadWaiting(Processes& processes, PipeHandle pipe, std::string& output) {
    std::uint32_t waiting = 0;
    while (processes.PipeBytesWaiting(pipe, waiting)) {
        if (waiting == 0) return true;
        const std::uint32_t wanted = waiting < kReadChunkBytes ? waiting : kReadChunkBytes;
        const std::size_t had = output.size();
        output.resize(had + wanted);  // read straight into the output's end
        std::uint32_t done = 0;
        const bool read = processes.ReadPipe(pipe, output.data() + had, wanted, done) && done != 0;
        output.resize(read ? had + done : had);
        if (!read) return false;
    }
    return false;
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

std::string RunConsoleCommand(Platform& platform, const char* command) {
    std::string output;
    // The system's own interpreter, never one that the user's environment names: this process runs elevated.
    std::string interpreter = platform.system.SystemDirectory();
    if (interpreter.empty()) return output;
    AddTrailingBackslash(interpreter);
    interpreter += "cmd.exe";
    // /d: no AutoRun command of the user's or the machine's command processor settings runs first.
    std::string commandLine = "\"";
    commandLine.append(interpreter).append("\" /d /c ").append(command);
    Processes& processes = platform.processes;
    PipeHandle readEnd, writeEnd;
    if (!processes.CreateOutputPipe(readEnd, writeEnd, kPipeBytes)) return output;
    const OwnedPipe reader(processes, readEnd);
    OwnedPipe writer(processes, writeEnd);
    const OwnedProcess child(processes, processes.StartProcess(interpreter, commandLine, kConsoleCreationFlags,
                                                               kSwHide, writer.get()));
    // From here on the child holds the only write end: the pipe breaks when it ends.
    writer.reset();
    if (!child) return output;
    bool open = true;
    for (std::uint32_t waited = 0; !processes.WaitForProcess(child.get(), kWaitSliceMs); waited += kWaitSliceMs) {
        if (open) open = ReadWaiting(processes, reader.get(), output);
        if (waited + kWaitSliceMs >= kCommandWaitMs) {
            // A command that does not end in time gives no output; it must not hold up the update.
            processes.TerminateProcess(child.get(), 1);
            processes.WaitForProcess(child.get(), kEndWaitMs);
            output.clear();
            return output;
        }
    }
    // Everything it wrote is in the pipe now.
    if (open) ReadWaiting(processes, reader.get(), output);
    output = AsCrLfLines(output);
    processes.OemToChar(output);
    return output;
}

}  // namespace tilo
