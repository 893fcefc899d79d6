#include "platform/processor_features.h"

#if defined(TILO_X86)
#include <cpuid.h>
#endif

namespace tilo {

#if defined(TILO_X86)
// cpuid directly: the compiler's own test would link a table of every feature into the exe.
bool ProcessorHasSse2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) != 0;
}

bool ProcessorAndSystemHaveAvx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) return false;  // XCR0: the system saves the XMM and YMM state
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) != 0;
}

bool ProcessorHasSha256() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_SSSE3) == 0 || (c & bit_SSE4_1) == 0) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA) != 0;
}
#else
bool ProcessorHasSse2() { return false; }
bool ProcessorAndSystemHaveAvx2() { return false; }
bool ProcessorHasSha256() { return false; }
#endif

}  // namespace tilo
