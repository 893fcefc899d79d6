#include "openssl_digests.h"

#include <openssl/evp.h>

#include <memory>

namespace tilo {

bool OpenSslDigests::Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return false;
    for (const auto& piece : pieces)
        if (EVP_DigestUpdate(context.get(), piece.data(), piece.size()) != 1) return false;
    unsigned int length = 0;
    return EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1 && length == digest.size();
}

}  // namespace tilo
