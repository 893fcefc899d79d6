#pragma once
// SHA-256 on the build machine, from OpenSSL's libcrypto; the processor's way is not used here.
#include "platform/digests.h"

namespace tilo {

class OpenSslDigests : public Digests {
public:
    bool ProcessorSha256(const std::vector<std::span<const std::uint8_t>>&, Sha256Digest&) override { return false; }
    bool Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) override;
};

}  // namespace tilo
