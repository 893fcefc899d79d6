// SHA-256 from the system: BCrypt where Windows has it (Vista and later), loaded from the system folder;
// else CryptoAPI's AES provider (Windows XP SP3). BCrypt comes first because the CryptoAPI provider maps the
// certificate DLLs, and with them the window system, into a run that shows nothing.
#include "platform/processor_sha256.h"
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {
namespace {

struct BcryptFunctions {
    LazyFunction<decltype(&::BCryptOpenAlgorithmProvider)> openAlgorithm{"bcrypt.dll", "BCryptOpenAlgorithmProvider"};
    LazyFunction<decltype(&::BCryptCloseAlgorithmProvider)> closeAlgorithm{"bcrypt.dll",
                                                                           "BCryptCloseAlgorithmProvider"};
    LazyFunction<decltype(&::BCryptCreateHash)> createHash{"bcrypt.dll", "BCryptCreateHash"};
    LazyFunction<decltype(&::BCryptHashData)> hashData{"bcrypt.dll", "BCryptHashData"};
    LazyFunction<decltype(&::BCryptFinishHash)> finishHash{"bcrypt.dll", "BCryptFinishHash"};
    LazyFunction<decltype(&::BCryptDestroyHash)> destroyHash{"bcrypt.dll", "BCryptDestroyHash"};

    bool Complete() {
        return openAlgorithm != nullptr && closeAlgorithm != nullptr && createHash != nullptr && hashData != nullptr &&
               finishHash != nullptr && destroyHash != nullptr;
    }
};

BcryptFunctions& Bcrypt() {
    static BcryptFunctions functions;
    return functions;
}

struct BcryptAlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type algorithm) { return algorithm != nullptr; }
    static void Close(Type algorithm) { Bcrypt().closeAlgorithm(algorithm, 0); }
};

struct BcryptHashTraits {
    using Type = BCRYPT_HASH_HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type hash) { return hash != nullptr; }
    static void Close(Type hash) { Bcrypt().destroyHash(hash); }
};

bool Succeeded(NTSTATUS status) { return status >= 0; }

// Nothing here allocates or throws: no cleanup for an exception is needed.
bool Sha256ThroughBcrypt(const std::vector<std::span<const std::uint8_t>>& pieces,
                         Sha256Digest& digest) noexcept {
    BcryptFunctions& bcrypt = Bcrypt();
    UniqueAny<BcryptAlgorithmTraits> algorithm;
    UniqueAny<BcryptHashTraits> hash;  // destroyed before its algorithm is closed
    // Each step only after the ones before it succeeded; one exit closes what was opened.
    bool ok = Succeeded(bcrypt.openAlgorithm(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              Succeeded(bcrypt.createHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0));
    for (const auto& piece : pieces)
        ok = ok && Succeeded(bcrypt.hashData(hash.get(), const_cast<PUCHAR>(piece.data()),
                                             static_cast<ULONG>(piece.size()), 0));
    return ok && Succeeded(bcrypt.finishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
}

bool Sha256ThroughCryptoApi(const std::vector<std::span<const std::uint8_t>>& pieces,
                            Sha256Digest& digest) noexcept {
    static LazyFunction<decltype(&::CryptAcquireContextA)> acquire{"advapi32.dll", "CryptAcquireContextA"};
    static LazyFunction<decltype(&::CryptCreateHash)> createHash{"advapi32.dll", "CryptCreateHash"};
    static LazyFunction<decltype(&::CryptHashData)> hashData{"advapi32.dll", "CryptHashData"};
    static LazyFunction<decltype(&::CryptGetHashParam)> hashParam{"advapi32.dll", "CryptGetHashParam"};
    if (acquire == nullptr || createHash == nullptr || hashData == nullptr || hashParam == nullptr) return false;
    UniqueCryptProvider provider;
    UniqueCryptHash hash;  // destroyed before its provider is released
    bool ok = acquire(provider.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
              createHash(provider.get(), CALG_SHA_256, 0, 0, hash.put());
    for (const auto& piece : pieces) ok = ok && hashData(hash.get(), piece.data(), static_cast<DWORD>(piece.size()), 0);
    DWORD size = static_cast<DWORD>(digest.size());
    return ok && hashParam(hash.get(), HP_HASHVAL, digest.data(), &size, 0) && size == digest.size();
}

}  // namespace

bool Win32Digests::ProcessorSha256(const std::vector<std::span<const std::uint8_t>>& pieces,
                                   Sha256Digest& digest) {
    return Sha256WithProcessor(pieces, digest);
}

bool Win32Digests::Sha256(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) {
    return (Bcrypt().Complete() && Sha256ThroughBcrypt(pieces, digest)) || Sha256ThroughCryptoApi(pieces, digest);
}

}  // namespace tilo::win32
