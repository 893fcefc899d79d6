#pragma once
// Writing the carried package to its place in the host folder, never leaving a half-written file.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/function_ref.h"
#include "core/shared_state.h"

namespace tilo {

enum class InstallOutcome { Installed, TargetLocked, Failed };

// What the write does with the new package when the target stays held: give it up (nothing of it is left), or
// keep it complete beside the target, for a replacement at the next restart.
enum class WhenHeld { GiveUp, KeepBeside };

// How the write ended, for the caller and the run log.
struct InstallResult {
    InstallOutcome outcome = InstallOutcome::Failed;
    int attempts = 0;         // replacements of the target tried
    std::uint32_t error = 0;  // the Windows error of the failure; 0 when installed
    std::uint32_t bytes = 0;  // the package's size; 0 when the resource is missing
    std::string besidePath;   // the complete new package kept beside a held target (WhenHeld::KeepBeside)
    std::string pendingProblem;  // why stale temporary files were kept: the pending replacements cannot be read
};

// Told of each replacement refused while someone may hold the target (its number and the Windows error), before
// the pause that follows it.
using RefusedReplacement = FunctionRef<void(int attempt, std::uint32_t error)>;

// Writes the resource `name` of type `type` to `targetPath`. A failure has shown its error box (with the path)
// and left any old target as it was; a target held with WhenHeld::KeepBeside has not: the caller finishes.
InstallResult InstallEmbeddedFile(Platform& platform, SharedState& state, const std::string& name,
                                  const std::string& type, const std::string& targetPath,
                                  WhenHeld whenHeld = WhenHeld::GiveUp, const RefusedReplacement& onRefused = {});

// The box of a package that was not installed, with its path.
void ShowInstallError(Platform& platform, const SharedState& state, const std::string& targetPath);

// The temporary file of one run beside the target, named by the run's eight letters: "~mavu.3bs.abcdefgh.tmp".
std::string TemporaryPathFor(const std::string& targetPath, const std::string& runLetters);

// "~mavu.3bs.abcdefgh.tmp" of any run, and "~mavu.3bs.tmp" of the updaters that used one name for every run.
bool IsTemporaryFileOf(std::string_view name, std::string_view targetName);

}  // namespace tilo
