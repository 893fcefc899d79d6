#pragma once
// Writing the carried package to its place in the host folder, never leaving a half-written file.
#include <cstdint>
#include <string>

#include "core/shared_state.h"

namespace tilo {

enum class InstallResult { Installed, TargetLocked, Failed };

// The replacement is tried again while the target is in use: at most this many attempts, this far apart.
inline constexpr int kInUseAttempts = 17;
inline constexpr std::uint32_t kInUsePauseMs = 256;

// Writes the resource `name` of type `type` to `targetPath`. A failure has shown its error box (with the path)
// and left any old target as it was; the result only tells the caller how the run ends.
InstallResult InstallEmbeddedFile(Platform& platform, const SharedState& state, const std::string& name,
                                  const std::string& type, const std::string& targetPath);

// The temporary file beside the target that receives the bytes before it replaces the target.
std::string TemporaryPathFor(const std::string& targetPath);

}  // namespace tilo
