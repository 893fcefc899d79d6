#pragma once
// What the processor (and, for the wide registers, the system) offers beyond the build's baseline, asked at
// run time with cpuid: the 32-bit Windows build assumes none of it. All false off x86.

// Code that uses the vector registers: TILO_X86 where the compiler can target them (x86 with GCC or clang),
// and TILO_ALIGNED_ENTRY on each function that enters it, as 32-bit Windows keeps the stack only 4-byte
// aligned and the vector spills need 16.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TILO_X86 1
#endif
#if defined(__i386__)
#define TILO_ALIGNED_ENTRY __attribute__((force_align_arg_pointer))
#else
#define TILO_ALIGNED_ENTRY
#endif

namespace tilo {

bool ProcessorHasSse2();
// AVX2, and the system saves the 256-bit registers across thread switches.
bool ProcessorAndSystemHaveAvx2();
// The SHA-256 instructions with the SSSE3 and SSE4.1 shuffles and blends that go with them.
bool ProcessorHasSha256();

}  // namespace tilo
