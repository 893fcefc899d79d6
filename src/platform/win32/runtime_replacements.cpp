// Our own versions of a few functions of the static C++ runtime, linked before it so that the exe carries
// theirs no longer. The runtime's versions pull in far more than the program uses: the default terminate
// handler brings a C++ name demangler and printf with floating point (about 70 KB, to print to a console
// that a GUI program does not have), and the helpers that throw the standard exceptions build them from a
// second, reference-counted string type with its own copy of every string function (about 90 KB).
// C++ exceptions and std::string stay as they are; what these throw is caught where the library's was.
//
// Also ours: where the runtime keeps a thrown exception, and each thread's list of the exceptions it is handling.
// The runtime's versions keep a reserve pool behind a lock for throwing when the heap is exhausted, and each
// thread's list in the compiler's emulated thread-local storage, which brings its own locks and thread-exit
// callbacks (about 7 KB). Here a thrown exception is one heap block, and each thread's list hangs off one slot of
// Windows' own thread-local storage. The runtime's throw, catch and unwinding code stays.
#include <unwind.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

#include "platform/win32/windows_api.h"

namespace {

// In place of std::logic_error and its kin: a std::exception with the library's fixed text.
class LibraryError final : public std::exception {
public:
    explicit LibraryError(const char* text) : text_(text != nullptr ? text : "C++ library error") {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

// The header that the runtime's throw and catch code reads and writes just before every thrown object: the C++
// ABI's exception header behind a reference count, aligned as the runtime aligns it. Only its size is used here,
// and the size must be the runtime's exactly.
struct AbiExceptionHeader {
    void* type;
    void (*destructor)(void*);
    void (*unexpectedHandler)();
    void (*terminateHandler)();
    AbiExceptionHeader* next;
    int handlerCount;
    int handlerSwitchValue;
    const unsigned char* actionRecord;
    const unsigned char* languageSpecificData;
    _Unwind_Ptr catchTemp;
    void* adjustedPointer;
    _Unwind_Exception unwindHeader;
};
struct CountedExceptionHeader {
    int referenceCount;
    AbiExceptionHeader exception;
};
// What the 32-bit x86 runtime reserves before a thrown object (its allocation adds 0x60 bytes).
static_assert(sizeof(void*) != 4 || sizeof(CountedExceptionHeader) == 96);

// The runtime's per-thread record of the exceptions being handled.
struct HandledExceptions {
    void* caught;
    unsigned int uncaught;
};

constexpr int kUnexpectedErrorExitCode = 6;

// The thread-local slot, taken on first use by whichever thread throws or catches first.
DWORD HandledExceptionsSlot() {
    static constinit std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};
    DWORD taken = slot.load(std::memory_order_acquire);
    if (taken != TLS_OUT_OF_INDEXES) return taken;
    const DWORD fresh = ::TlsAlloc();
    if (fresh == TLS_OUT_OF_INDEXES) ::ExitProcess(kUnexpectedErrorExitCode);
    if (slot.compare_exchange_strong(taken, fresh, std::memory_order_acq_rel)) return fresh;
    ::TlsFree(fresh);  // another thread was first
    return taken;
}

}  // namespace

// The exe is compiled as one unit with -fwhole-program: each of these stays visible to the runtime's objects that
// call it.
#define TILO_RUNTIME_REPLACEMENT __attribute__((externally_visible))

namespace __gnu_cxx {

// An exception that escapes where none may (a noexcept function, a destructor during unwinding) while the
// program entry's own handler is not yet or no longer in place (src/update/escaped_fault.h): end at once with
// the exit code of an unexpected error, 6, never through abort(), whose exit code 3 is the self-check's and
// which may show the C runtime's own box.
TILO_RUNTIME_REPLACEMENT void __verbose_terminate_handler() { ::ExitProcess(kUnexpectedErrorExitCode); }

}  // namespace __gnu_cxx

namespace std {

TILO_RUNTIME_REPLACEMENT void __throw_bad_exception() { throw bad_exception(); }
TILO_RUNTIME_REPLACEMENT void __throw_bad_alloc() { throw bad_alloc(); }
TILO_RUNTIME_REPLACEMENT void __throw_bad_array_new_length() { throw bad_array_new_length(); }
TILO_RUNTIME_REPLACEMENT void __throw_bad_cast() { throw bad_cast(); }
TILO_RUNTIME_REPLACEMENT void __throw_bad_typeid() { throw bad_typeid(); }
TILO_RUNTIME_REPLACEMENT void __throw_logic_error(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_domain_error(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_invalid_argument(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_length_error(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_out_of_range(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
TILO_RUNTIME_REPLACEMENT void __throw_runtime_error(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_range_error(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_overflow_error(const char* text) { throw LibraryError(text); }
TILO_RUNTIME_REPLACEMENT void __throw_underflow_error(const char* text) { throw LibraryError(text); }

}  // namespace std

// Without memory for the exception there is nothing to throw: the program entry's terminate handler logs and
// shows the unexpected error, as for any exception that cannot be handled.
extern "C" TILO_RUNTIME_REPLACEMENT void* __cxa_allocate_exception(std::size_t objectSize) noexcept {
    void* const block = std::malloc(sizeof(CountedExceptionHeader) + objectSize);
    if (block == nullptr) std::terminate();
    std::memset(block, 0, sizeof(CountedExceptionHeader));
    return static_cast<char*>(block) + sizeof(CountedExceptionHeader);
}

extern "C" TILO_RUNTIME_REPLACEMENT void __cxa_free_exception(void* object) noexcept {
    std::free(static_cast<char*>(object) - sizeof(CountedExceptionHeader));
}

// A thread's record is made when it first throws or catches and lives as long as the process: the updater starts
// a handful of threads. std::terminate itself reads the record, so a failure here ends the process directly.
// Catching reads it too, so the thread's last Windows error is kept: TlsGetValue clears it when it succeeds.
extern "C" TILO_RUNTIME_REPLACEMENT HandledExceptions* __cxa_get_globals() noexcept {
    const DWORD lastError = ::GetLastError();
    const DWORD slot = HandledExceptionsSlot();
    auto* record = static_cast<HandledExceptions*>(::TlsGetValue(slot));
    if (record == nullptr) {
        record = static_cast<HandledExceptions*>(std::calloc(1, sizeof(HandledExceptions)));
        if (record == nullptr || !::TlsSetValue(slot, record)) ::ExitProcess(kUnexpectedErrorExitCode);
    }
    ::SetLastError(lastError);
    return record;
}

extern "C" TILO_RUNTIME_REPLACEMENT HandledExceptions* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }
