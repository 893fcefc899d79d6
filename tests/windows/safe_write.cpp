// safe-write.exe: the least a safe installer of the carried package does, to set the updater's timings beside:
// the package from its own resource into a temporary file beside the target, flushed, then moved over the
// target in one step. Nothing else: no registry, no language files, no self-check, no log.
//
//   safe-write.exe TARGET     (exit code 0 when the package replaced TARGET)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const HRSRC found = FindResourceA(nullptr, "MAVU", "3BS");
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return 2;
    const DWORD size = SizeofResource(nullptr, found);
    char temporary[MAX_PATH + 8];
    const std::size_t length = std::strlen(argv[1]);
    if (length + 5 > sizeof temporary) return 2;
    std::memcpy(temporary, argv[1], length);
    std::memcpy(temporary + length, ".new", 5);
    const HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool stored = WriteFile(file, bytes, size, &written, nullptr) && written == size && FlushFileBuffers(file);
    CloseHandle(file);
    if (stored && MoveFileExA(temporary, argv[1], MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    DeleteFileA(temporary);
    return 1;
}
