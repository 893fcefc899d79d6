#include "lang/candidate_scan.h"

#include <atomic>

#include "platform/processor_features.h"

// On x86 the scan uses SSE2, or AVX2, where the processor has them (asked at run time): the 32-bit Windows
// build has neither as its baseline, yet practically every processor that runs it has SSE2.
#if defined(TILO_X86)
#include <immintrin.h>
#endif

namespace tilo {
namespace {

// What the second character is OR-ed with before comparing: 0x20 lowers A to Z and touches no other byte
// that could then equal a lower-case letter.
char FoldFor(char second) { return (second >= 'a' && second <= 'z') ? 0x20 : 0; }

bool IsLoneCrOrCtrlZ(const char* data, std::size_t at, std::size_t end) {
    return data[at] == kCtrlZ || (data[at] == '\r' && (at + 1 == end || data[at + 1] != '\n'));
}

struct Needle {
    char first, second, fold, last;
    std::size_t length;
};

#if defined(TILO_X86)
// The events of the 16 indexes from `at`, one bit each.
__attribute__((target("sse2"))) unsigned EventsSse2(const char* data, std::size_t at, const Needle& needle) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    const __m128i later = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + needle.length - 1));
    const __m128i candidate = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(needle.first)),
                      _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(needle.fold)), _mm_set1_epi8(needle.second))),
        _mm_cmpeq_epi8(later, _mm_set1_epi8(needle.last)));
    const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('\n')),
                                            _mm_cmpeq_epi8(here, _mm_set1_epi8('\r')));
    const __m128i ctrlZ = _mm_cmpeq_epi8(here, _mm_set1_epi8(kCtrlZ));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(candidate, loneCr), ctrlZ)));
}

// Advances `i` while the loads stay inside the buffer; true with `i` at the event found.
TILO_ALIGNED_ENTRY __attribute__((target("sse2"))) bool ScanSse2(const char* data, std::size_t& i, std::size_t end,
                                              const Needle& needle) {
    for (; i + needle.length + 15 <= end; i += 16)
        if (const unsigned mask = EventsSse2(data, i, needle)) {
            i += static_cast<std::size_t>(__builtin_ctz(mask));
            return true;
        }
    return false;
}

// The same for 32 indexes, where the processor has AVX2.
__attribute__((target("avx2"))) unsigned EventsAvx2(const char* data, std::size_t at, const Needle& needle) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 1));
    const __m256i later = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + needle.length - 1));
    const __m256i candidate = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_cmpeq_epi8(here, _mm256_set1_epi8(needle.first)),
            _mm256_cmpeq_epi8(_mm256_or_si256(next, _mm256_set1_epi8(needle.fold)), _mm256_set1_epi8(needle.second))),
        _mm256_cmpeq_epi8(later, _mm256_set1_epi8(needle.last)));
    const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n')),
                                               _mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r')));
    const __m256i ctrlZ = _mm256_cmpeq_epi8(here, _mm256_set1_epi8(kCtrlZ));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(candidate, loneCr), ctrlZ)));
}

// Advances `i` while the loads stay inside the buffer; true with `i` at the event found.
TILO_ALIGNED_ENTRY __attribute__((target("avx2"))) bool ScanAvx2(const char* data, std::size_t& i, std::size_t end,
                                              const Needle& needle) {
    for (; i + needle.length + 63 <= end; i += 64) {
        const unsigned low = EventsAvx2(data, i, needle);
        const unsigned high = EventsAvx2(data, i + 32, needle);
        if (low | high) {
            i += static_cast<std::size_t>(low ? __builtin_ctz(low) : 32 + __builtin_ctz(high));
            return true;
        }
    }
    return false;
}
#endif

}  // namespace

bool IsCandidate(const char* data, std::size_t at, std::size_t end, std::string_view lowerPrefix) {
    const std::size_t length = lowerPrefix.size();
    return at + length <= end && data[at] == lowerPrefix[0] &&
           static_cast<char>(data[at + 1] | FoldFor(lowerPrefix[1])) == lowerPrefix[1] &&
           data[at + length - 1] == lowerPrefix[length - 1];
}

bool ScanWidthAvailable(ScanWidth width) {
    switch (width) {
    case ScanWidth::Bytes:
        return true;
#if defined(TILO_X86)
    case ScanWidth::Sse2:
        return ProcessorHasSse2();
    case ScanWidth::Avx2:
        return ProcessorAndSystemHaveAvx2();
#else
    case ScanWidth::Sse2:
    case ScanWidth::Avx2:
        break;
#endif
    }
    return false;
}

std::size_t FirstEventScanning(ScanWidth width, const char* data, std::size_t from, std::size_t end,
                               std::string_view lowerPrefix) {
    [[maybe_unused]] const Needle needle{lowerPrefix[0], lowerPrefix[1], FoldFor(lowerPrefix[1]), lowerPrefix.back(),
                                         lowerPrefix.size()};
    std::size_t i = from;
    // The loads of a round read up to index i + length + 14 ("later") and i + 16 ("next"); length >= 2.
#if defined(TILO_X86)
    if (width == ScanWidth::Avx2 && ScanAvx2(data, i, end, needle)) return i;
    if (width != ScanWidth::Bytes && ScanSse2(data, i, end, needle)) return i;
#endif
    for (; i < end; ++i)
        if (IsCandidate(data, i, end, lowerPrefix) || IsLoneCrOrCtrlZ(data, i, end)) return i;
    return end;
}

ScanWidth ReaderScanWidth() {
    // The processor is asked once (cpuid is slow in a virtual machine), and the answer kept as the width plus
    // one: a static that needs no guard, as threads that race find the same answer.
    static std::atomic<int> widestPlusOne{0};
    int known = widestPlusOne.load(std::memory_order_relaxed);
    if (known == 0) {
        const ScanWidth widest = ScanWidthAvailable(ScanWidth::Avx2)   ? ScanWidth::Avx2
                                 : ScanWidthAvailable(ScanWidth::Sse2) ? ScanWidth::Sse2
                                                                       : ScanWidth::Bytes;
        known = static_cast<int>(widest) + 1;
        widestPlusOne.store(known, std::memory_order_relaxed);
    }
    return static_cast<ScanWidth>(known - 1);
}

std::size_t FirstEvent(const char* data, std::size_t from, std::size_t end, std::string_view lowerPrefix) {
    return FirstEventScanning(ReaderScanWidth(), data, from, end, lowerPrefix);
}

}  // namespace tilo
