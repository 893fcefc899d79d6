#pragma once
// How long the updater waits for a file that another program holds, in both places it meets one: the
// installed package opened to read its version, and the package replaced by the write. The host may still be
// closing after it was asked to quit: at most this many attempts, this far apart (about 4 s in all).
#include <cstdint>

namespace tilo {

inline constexpr int kInUseAttempts = 17;
inline constexpr std::uint32_t kInUsePauseMs = 256;

}  // namespace tilo
