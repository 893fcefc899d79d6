// SHA-256 from the system: BCrypt where Windows has it (Vista and later), loaded from the system folder;
// else CryptoAPI's AES provider (Windows XP SP3). BCrypt comes first because the CryptoAPI provider maps the
// certificate DLLs, and with them the window system, into a run that shows nothing.
#include "platform/processor_sha256.h"
#include "platform/win32/system_library.h"
#include "platform/win32/unique_handles.h"
#include "platform/win32/win32_platform.h"

namespace tilo::win32 {
namespace {

// The two BCrypt functions that the handles' owners close with; the others are the hash's own.
LazyFunction<decltype(&::BCryptCloseAlgorithmProvider)> closeAlgorithmLookup{"bcrypt.dll",
                                                                             "BCryptCloseAlgorithmProvider"};
LazyFunction<decltype(&::BCryptDestroyHash)> destroyHashLookup{"bcrypt.dll", "BCryptDestroyHash"};

struct BcryptAlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type algorithm) { return algorithm != nullptr; }
    static void Close(Type algorithm) { closeAlgorithmLookup(algorithm, 0); }
};

struct BcryptHashTraits {
    using Type = BCRYPT_HASH_HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type hash) { return hash != nullptr; }
    static void Close(Type hash) { destroyHashLookup(hash); }
};

bool Succeeded(NTSTATUS status) { return status >= 0; }

// False, with nothing done, where BCrypt lacks any of its six functions. Nothing here allocates or throws: no
// cleanup for an exception is needed.
bool Sha256ThroughBcrypt(const std::vector<std::span<const std::uint8_t>>& pieces,
                         Sha256Digest& digest) noexcept {
    static LazyFunction<decltype(&::BCryptOpenAlgorithmProvider)> openAlgorithmLookup{"bcrypt.dll",
                                                                                      "BCryptOpenAlgorithmProvider"};
    static LazyFunction<decltype(&::BCryptCreateHash)> createHashLookup{"bcrypt.dll", "BCryptCreateHash"};
    static LazyFunction<decltype(&::BCryptHashData)> hashDataLookup{"bcrypt.dll", "BCryptHashData"};
    static LazyFunction<decltype(&::BCryptFinishHash)> finishHashLookup{"bcrypt.dll", "BCryptFinishHash"};
    const auto openAlgorithm = openAlgorithmLookup.get();
    const auto createHash = createHashLookup.get();
    const auto hashData = hashDataLookup.get();
    const auto finishHash = finishHashLookup.get();
    if (openAlgorithm == nullptr || closeAlgorithmLookup.get() == nullptr || createHash == nullptr ||
        hashData == nullptr || finishHash == nullptr || destroyHashLookup.get() == nullptr)
        return false;
    UniqueAny<BcryptAlgorithmTraits> algorithm;
    UniqueAny<BcryptHashTraits> hash;  // destroyed before its algorithm is closed
    // Each step only after the ones before it succeeded; one exit closes what was opened.
    bool ok = Succeeded(openAlgorithm(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
              Succeeded(createHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0));
    for (const auto& piece : pieces)
        ok = ok && Succeeded(hashData(hash.get(), const_cast<PUCHAR>(piece.data()), static_cast<ULONG>(piece.size()),
                                      0));
    return ok && Succeeded(finishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
}

bool Sha256ThroughCryptoApi(const std::vector<std::span<const std::uint8_t>>& pieces,
                            Sha256Digest& digest) noexcept {
    static LazyFunction<decltype(&::CryptAcquireContextA)> acquireLookup{"advapi32.dll", "CryptAcquireContextA"};
    static LazyFunction<decltype(&::CryptCreateHash)> createHashLookup{"advapi32.dll", "CryptCreateHash"};
    static LazyFunction<decltype(&::CryptHashData)> hashDataLookup{"advapi32.dll", "CryptHashData"};
    static LazyFunction<decltype(&::CryptGetHashParam)> hashParamLookup{"advapi32.dll", "CryptGetHashParam"};
    const auto acquire = acquireLookup.get();
    const auto createHash = createHashLookup.get();
    const auto hashData = hashDataLookup.get();
    const auto hashParam = hashParamLookup.get();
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
    return Sha256ThroughBcrypt(pieces, digest) || Sha256ThroughCryptoApi(pieces, digest);
}

}  // namespace tilo::win32
