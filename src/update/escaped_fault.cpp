#include "update/escaped_fault.h"

#include <atomic>
#include <cxxabi.h>
#include <new>

#include "core/shared_state.h"
#include "update/update_sequence.h"

namespace tilo {
namespace {

// The one object whose End() std::terminate reaches; the handler is process-wide, and so is this.
std::atomic<EscapedFaultEnd*> active{nullptr};
// Set by the first fault that starts to end the run: a second one (the box or the log failing in turn, or
// another thread) ends the process at once instead of starting over.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

// What the escaped exception says, where there is one. std::terminate counts it as caught, so `throw;` raises it
// again here (without std::exception_ptr, which would bring its own part of the C++ runtime into the exe).
std::string Description() {
    if (abi::__cxa_current_exception_type() == nullptr) return "no exception (std::terminate was called)";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

}  // namespace

EscapedFaultEnd::EscapedFaultEnd(Platform& platform, RunLog& log)
    : platform_(platform), log_(log), previous_(std::set_terminate(&EscapedFaultEnd::OnTerminate)) {
    active = this;
}

EscapedFaultEnd::~EscapedFaultEnd() {
    active = nullptr;
    std::set_terminate(previous_);
}

void EscapedFaultEnd::OnTerminate() {
    if (EscapedFaultEnd* const end = active.load()) end->End();
    // Only while an object lives is the handler ours.
    std::abort();
}

void EscapedFaultEnd::End() noexcept {
    if (!ending.test_and_set()) {
        // Whatever fails in here (no memory left, the fault's own cause) leaves only the exit code.
        try {
            log_.Add("Stopped by an error that escaped every handler: " + Description());
            ShowBilingualOnItsOwn(platform_, "An unexpected error occurred.\r\nThe update has stopped.",
                                  "Произошла непредвиденная ошибка.\r\nОбновление остановлено.", kErrorBoxStyle);
            LogExitCode(log_, kExitUnexpectedError);
        } catch (...) {
        }
    }
    platform_.processes.ExitProcess(kExitUnexpectedError);
    std::abort();  // ExitProcess does not return; a seam that did must not carry on past a fault
}

}  // namespace tilo
