#pragma once
// What the processor (and, for the wide registers, the system) offers beyond the build's baseline, asked at
// run time with cpuid: the 32-bit Windows build assumes none of it. All false off x86.

namespace tilo {

bool ProcessorHasSse2();
// AVX2, and the system saves the 256-bit registers across thread switches.
bool ProcessorAndSystemHaveAvx2();
// The SHA-256 instructions with the SSSE3 and SSE4.1 shuffles and blends that go with them.
bool ProcessorHasSha256();

}  // namespace tilo
