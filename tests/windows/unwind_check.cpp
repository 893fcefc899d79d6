// unwind-check.exe: throws and catches C++ exceptions in the ways the updater's code does, in a program that finds
// its frame descriptions as tilo-update.exe does (src/platform/win32/frame_lookup.cpp, not the runtime's
// registry) and keeps thrown exceptions as it does (src/platform/win32/runtime_replacements.cpp), and prints one
// "name: ok" line per check. With "terminate": an exception leaves a noexcept function,
// which must reach the terminate handler (exit code 7), as an escaped fault in the updater does.
#include <cxxabi.h>

#include <cstdio>
#include <exception>
#include <string>

#include <windows.h>

struct UnwindBases {
    void* textBase;
    void* dataBase;
    void* functionStart;
};
extern "C" const void* _Unwind_Find_FDE(void* pc, UnwindBases* bases);

namespace {

struct Stop {
    int code;
};

int destroyed = 0;

struct Counted {
    ~Counted() { ++destroyed; }
};

__attribute__((noinline)) int Descend(int depth) {
    Counted counted;
    if (depth == 0) throw Stop{42};
    return Descend(depth - 1) + 1;
}

// Through 50 frames, each with an object to destroy.
bool Deep() {
    destroyed = 0;
    try {
        Descend(49);
    } catch (const Stop& stop) {
        return stop.code == 42 && destroyed == 50;
    }
    return false;
}

__attribute__((noinline)) void CleanUpAndRethrow() {
    try {
        Descend(3);
    } catch (...) {
        destroyed += 100;
        throw;
    }
}

bool Rethrown() {
    destroyed = 0;
    try {
        CleanUpAndRethrow();
    } catch (const Stop& stop) {
        return stop.code == 42 && destroyed == 104;
    }
    return false;
}

// Thrown inside the C++ library's own code.
bool FromTheLibrary() {
    try {
        const std::string text = "abc";
        return text.at(10) == 'x';
    } catch (const std::exception&) {
        return true;
    }
}

struct CatchesWhileUnwinding {
    bool* inner;
    ~CatchesWhileUnwinding() {
        try {
            throw 7;
        } catch (int value) {
            *inner = value == 7;
        }
    }
};

// An exception thrown and caught by a destructor that runs while another one unwinds.
bool Nested() {
    bool inner = false;
    try {
        CatchesWhileUnwinding guard{&inner};
        throw Stop{1};
    } catch (const Stop& stop) {
        return inner && stop.code == 1;
    }
}

// The lookup itself: a function of this program has a description that starts at its first byte; an address of
// a system DLL has none here.
bool Lookup() {
    const auto start = reinterpret_cast<unsigned char*>(&Descend);
    UnwindBases bases{};
    if (_Unwind_Find_FDE(start + 1, &bases) == nullptr || bases.functionStart != start) return false;
    UnwindBases untouched{};
    return _Unwind_Find_FDE(reinterpret_cast<void*>(&GetProcAddress), &untouched) == nullptr &&
           untouched.functionStart == nullptr;
}

// Each thread has its own list of the exceptions it handles: a thread started inside a handler sees none before it
// throws, catches its own, and leaves the first thread's exception current.
DWORD WINAPI ThrowOnAnotherThread(void* result) {
    const bool noneBefore = abi::__cxa_current_exception_type() == nullptr;
    try {
        Descend(2);
    } catch (const Stop& stop) {
        *static_cast<bool*>(result) = noneBefore && stop.code == 42;
    }
    return 0;
}

bool Threads() {
    try {
        throw Stop{3};
    } catch (const Stop&) {
        bool other = false;
        const HANDLE thread = CreateThread(nullptr, 0, ThrowOnAnotherThread, &other, 0, nullptr);
        if (thread == nullptr) return false;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        try {
            throw;
        } catch (const Stop& again) {
            return other && again.code == 3;
        }
    }
    return false;
}

// Throwing and catching keep the thread's last Windows error, which the code after a failed call reads.
bool LastError() {
    SetLastError(ERROR_SHARING_VIOLATION);
    try {
        Descend(1);
    } catch (const Stop&) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    return false;
}

__attribute__((noinline)) void Escapes() noexcept { Descend(0); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "terminate") {
        std::set_terminate([] {
            std::printf("terminated\n");
            std::fflush(stdout);
            ExitProcess(7);
        });
        Escapes();
        return 0;
    }
    const struct {
        const char* name;
        bool (*check)();
    } checks[] = {{"deep", Deep}, {"rethrown", Rethrown}, {"library", FromTheLibrary}, {"nested", Nested},
                  {"lookup", Lookup},   {"threads", Threads},    {"last-error", LastError}};
    int failed = 0;
    for (const auto& check : checks) {
        const bool ok = check.check();
        std::printf("%s: %s\n", check.name, ok ? "ok" : "wrong");
        failed += ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
