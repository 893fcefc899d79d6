#pragma once
// The process's pseudo-random generator: a 32-bit linear congruential generator, seeded once at start-up.
#include <cstdint>

namespace tilo {

class PseudoRandom {
public:
    void Seed(std::uint32_t seed) { state_ = seed; }
    // A number in [0, range).
    std::uint32_t Next(std::uint32_t range) {
        state_ = state_ * 0x08088405u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * range) >> 32);
    }
    std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

}  // namespace tilo
