// SHA-256 from the system's CryptoAPI: the AES provider has it from Windows XP SP3 on (BCrypt only from Vista).
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {

bool Win32Digests::Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) {
    UniqueCryptProvider provider;
    if (!::CryptAcquireContextA(provider.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return false;
    UniqueCryptHash hash;  // destroyed before its provider is released
    if (!::CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put())) return false;
    for (const auto& piece : pieces)
        if (!::CryptHashData(hash.get(), piece.data(), static_cast<DWORD>(piece.size()), 0)) return false;
    DWORD size = static_cast<DWORD>(digest.size());
    return ::CryptGetHashParam(hash.get(), HP_HASHVAL, digest.data(), &size, 0) && size == digest.size();
}

}  // namespace tilo::win32
