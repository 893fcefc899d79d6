// write-bytes.exe: the least a Windows program can do to write a file of N bytes, to set the updater's
// timings beside: CreateFileA, one WriteFile from memory, CloseHandle. Nothing else.
//
//   write-bytes.exe PATH N     (N at most 16 MiB; exit code 0 when all N bytes were written)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

namespace {
constexpr unsigned long kMaxBytes = 16ul << 20;
unsigned char bytes[kMaxBytes];
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const unsigned long size = std::strtoul(argv[2], nullptr, 10);
    if (size > kMaxBytes) return 2;
    const HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes, size, &written, nullptr);
    CloseHandle(file);
    return wrote && written == size ? 0 : 1;
}
