#pragma once
// Move-only owners of what the seam hands out, so every key, file and handle is closed on every path.
#include <utility>

#include "platform/files.h"
#include "platform/host_signals.h"
#include "platform/processes.h"
#include "platform/registry.h"

namespace tilo {

template <typename Seam, typename Handle, void (Seam::*Release)(Handle)>
class Owned {
public:
    Owned() = default;
    Owned(Seam& seam, Handle handle) : seam_(&seam), handle_(handle) {}
    Owned(Owned&& other) noexcept : seam_(other.seam_), handle_(std::exchange(other.handle_, Handle{})) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            seam_ = other.seam_;
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    void reset() {
        if (handle_ != Handle{}) (seam_->*Release)(std::exchange(handle_, Handle{}));
    }
    Handle release() { return std::exchange(handle_, Handle{}); }

private:
    Seam* seam_ = nullptr;
    Handle handle_{};
};

using OwnedKey = Owned<Registry, RegistryKey, &Registry::CloseKey>;
using OwnedFile = Owned<Files, FileHandle, &Files::Close>;
using OwnedKernelHandle = Owned<HostSignals, KernelHandle, &HostSignals::CloseHandle>;
using OwnedProcess = Owned<Processes, ProcessHandle, &Processes::CloseProcess>;
using OwnedPipe = Owned<Processes, PipeHandle, &Processes::ClosePipe>;

}  // namespace tilo
