#pragma once
// SHA-256 for the updater's check of its own file: the processor's own instructions and the system's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tilo {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Digests {
public:
    // SHA-256 of the pieces taken one after another with the processor's SHA-256 instructions; false, with
    // `digest` untouched, where the processor lacks them.
    virtual bool ProcessorSha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) = 0;
    // The same from the system; false when the system cannot hash.
    virtual bool Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) = 0;

protected:
    // Never deleted through the seam: no virtual destructor, so no deleting one is made for each class.
    ~Digests() = default;
};

}  // namespace tilo
