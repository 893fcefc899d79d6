#include "platform/processor_sha256.h"

#include <algorithm>
#include <cstring>

#include "platform/processor_features.h"

#if defined(TILO_X86)
#include <immintrin.h>
#endif

namespace tilo {

#if defined(TILO_X86)
namespace {

constexpr std::size_t kBlock = 64;

alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

#define TILO_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// The eight state words as the instructions hold them: ABEF in one register, CDGH in the other.
struct State {
    __m128i abef, cdgh;
};

TILO_SHA_TARGET void CompressBlocks(State& state, const std::uint8_t* data, std::size_t blocks) {
    // The message words are big-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    for (; blocks > 0; --blocks, data += kBlock) {
        const State saved = state;
        __m128i words[4];  // the last sixteen message words, four to a register
        for (int group = 0; group < 16; ++group) {
            __m128i& slot = words[group % 4];
            if (group < 4) {
                slot = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)),
                                        byteSwap);
            } else {
                // W[t] = sigma1(W[t-2]) + W[t-7] + sigma0(W[t-15]) + W[t-16], four at a time; `slot` holds
                // W[t-16..t-13] until it is replaced.
                const __m128i& last = words[(group + 3) % 4];
                const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(slot, words[(group + 1) % 4]),
                                                  _mm_alignr_epi8(last, words[(group + 2) % 4], 4));
                slot = _mm_sha256msg2_epu32(sum, last);
            }
            __m128i scheduled =
                _mm_add_epi32(slot, _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
            state.cdgh = _mm_sha256rnds2_epu32(state.cdgh, state.abef, scheduled);
            scheduled = _mm_shuffle_epi32(scheduled, 0x0E);
            state.abef = _mm_sha256rnds2_epu32(state.abef, state.cdgh, scheduled);
        }
        state.abef = _mm_add_epi32(state.abef, saved.abef);
        state.cdgh = _mm_add_epi32(state.cdgh, saved.cdgh);
    }
}

TILO_ALIGNED_ENTRY TILO_SHA_TARGET void Hash(const std::vector<std::span<const std::uint8_t>>& pieces,
                                              Sha256Digest& digest) {
    // The initial words H0..H7, loaded as DCBA and HGFE and rearranged into ABEF and CDGH.
    alignas(16) std::uint32_t words[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const __m128i cdab = _mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(words)), 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(words + 4)), 0x1B);
    State state{_mm_alignr_epi8(cdab, efgh, 8), _mm_blend_epi16(efgh, cdab, 0xF0)};

    std::uint8_t pending[2 * kBlock];
    std::size_t pendingSize = 0;
    std::uint64_t total = 0;
    for (const auto& piece : pieces) {
        const std::uint8_t* data = piece.data();
        std::size_t size = piece.size();
        total += size;
        if (pendingSize > 0) {
            const std::size_t taken = std::min(size, kBlock - pendingSize);
            std::memcpy(pending + pendingSize, data, taken);
            pendingSize += taken;
            data += taken;
            size -= taken;
            if (pendingSize < kBlock) continue;
            CompressBlocks(state, pending, 1);
            pendingSize = 0;
        }
        CompressBlocks(state, data, size / kBlock);
        std::memcpy(pending, data + size / kBlock * kBlock, size % kBlock);
        pendingSize = size % kBlock;
    }
    // The padding: 0x80, zeros, and the length in bits, big-endian, ending a block.
    const std::size_t padded = pendingSize + 9 <= kBlock ? kBlock : 2 * kBlock;
    std::memset(pending + pendingSize, 0, padded - pendingSize);
    pending[pendingSize] = 0x80;
    const std::uint64_t bits = total * 8;
    for (int i = 0; i < 8; ++i) pending[padded - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    CompressBlocks(state, pending, padded / kBlock);

    // Back from ABEF and CDGH to H0..H7, each big-endian.
    const __m128i feba = _mm_shuffle_epi32(state.abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(state.cdgh, 0xB1);
    _mm_store_si128(reinterpret_cast<__m128i*>(words), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_store_si128(reinterpret_cast<__m128i*>(words + 4), _mm_alignr_epi8(dchg, feba, 8));
    for (int i = 0; i < 8; ++i)
        for (int byte = 0; byte < 4; ++byte)
            digest[4 * i + byte] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * byte));
}

}  // namespace

bool Sha256WithProcessor(const std::vector<std::span<const std::uint8_t>>& pieces, Sha256Digest& digest) {
    if (!ProcessorHasSha256()) return false;
    Hash(pieces, digest);
    return true;
}
#else
bool Sha256WithProcessor(const std::vector<std::span<const std::uint8_t>>&, Sha256Digest&) { return false; }
#endif

}  // namespace tilo
