#pragma once

// The hand-written vector kernels are x86-64 code and are compiled only where
// the compiler targets x86-64; everywhere else the portable code is the code,
// with the same results bit for bit.
#if defined(__x86_64__)
#define PAIRSCORE_X86_KERNELS 1
#else
#define PAIRSCORE_X86_KERNELS 0
#endif
