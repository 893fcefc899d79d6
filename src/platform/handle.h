#pragma once
// The seam's handles, each kind a type of its own: the compiler refuses a file handle where a process handle
// is meant. The value is Windows' own handle as a number; 0 is none.
#include <compare>
#include <cstdint>

namespace tilo {

template <typename Kind>
struct Handle {
    std::uintptr_t value = 0;

    explicit operator bool() const { return value != 0; }
    friend auto operator<=>(const Handle&, const Handle&) = default;
};

using FileHandle = Handle<struct FileKind>;
using ProcessHandle = Handle<struct ProcessKind>;
using PipeHandle = Handle<struct PipeKind>;
using KernelHandle = Handle<struct KernelKind>;  // any other kernel object (the host's named mapping)
using WindowHandle = Handle<struct WindowKind>;  // a window (user32, no kernel object)

}  // namespace tilo
