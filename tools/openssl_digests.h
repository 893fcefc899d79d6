#pragma once
// SHA-256 on the build machine, from OpenSSL's libcrypto.
#include "platform/digests.h"

namespace tilo {

class OpenSslDigests : public Digests {
public:
    bool Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) override;
};

}  // namespace tilo
