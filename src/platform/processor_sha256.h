#pragma once
// SHA-256 with the processor's own SHA-256 instructions: the whole exe in well under a millisecond, where the
// system's implementation (a plain one under Wine) takes several, and its DLL has to be loaded first.
#include <span>
#include <vector>

#include "platform/digests.h"

namespace tilo {

// SHA-256 of the pieces taken one after another; false, with `digest` untouched, where the processor lacks
// the instructions (ProcessorHasSha256).
bool Sha256WithProcessor(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest);

}  // namespace tilo
