// Our own versions of a few functions of the static C++ runtime, linked before it so that the exe carries
// theirs no longer. The runtime's versions pull in far more than the program uses: the default terminate
// handler brings a C++ name demangler and printf with floating point (about 70 KB, to print to a console
// that a GUI program does not have), and the helpers that throw the standard exceptions build them from a
// second, reference-counted string type with its own copy of every string function (about 90 KB).
// C++ exceptions and std::string stay as they are; what these throw is caught where the library's was.
#include <cstdlib>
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

}  // namespace

// The exe is compiled as one unit with -fwhole-program: each of these stays visible to the runtime's objects that
// call it.
#define TILO_RUNTIME_REPLACEMENT __attribute__((externally_visible))

namespace __gnu_cxx {

// An exception that escapes where none may (a noexcept function, a destructor during unwinding) while the
// program entry's own handler is not yet or no longer in place (src/update/escaped_fault.h): end at once with
// the exit code of an unexpected error, 6, never through abort(), whose exit code 3 is the self-check's and
// which may show the C runtime's own box.
TILO_RUNTIME_REPLACEMENT void __verbose_terminate_handler() { ::ExitProcess(6); }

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
