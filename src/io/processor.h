#pragma once
// Which hand-written vector kernels this process uses: the one place that
// asks the processor. (Internal to the library; not installed.)

// The vector kernels are x86-64 code and are compiled only where the compiler
// targets x86-64; everywhere else the portable code is the code, with the same
// results bit for bit.
#if defined(__x86_64__)
#define PAIRSCORE_X86_KERNELS 1
#else
#define PAIRSCORE_X86_KERNELS 0
#endif

// SSE2 is part of x86-64: the blocks written with its intrinsics (beside
// their byte-by-byte twins, always compiled) are used wherever the compiler has it.
#if defined(__SSE2__)
#define PAIRSCORE_SSE2 1
#else
#define PAIRSCORE_SSE2 0
#endif

// GCC 12's AVX-512 intrinsic headers leave the unused lanes of some results
// "undefined" in a way its own flow analysis warns about; the AVX-512
// kernels stand between these two.
#if defined(__GNUC__) && !defined(__clang__)
#define PAIRSCORE_AVX512_WARNINGS_OFF \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"") \
      _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define PAIRSCORE_AVX512_WARNINGS_ON _Pragma("GCC diagnostic pop")
#else
#define PAIRSCORE_AVX512_WARNINGS_OFF
#define PAIRSCORE_AVX512_WARNINGS_ON
#endif

namespace pairscore {

// Instruction sets the kernels are written for, each a superset of the one before.
enum class KernelSet { Portable, Avx2, Avx512 };

struct Processor {
  // The kernels of the pair search, the ordered sum and the energies.
  KernelSet kernels = KernelSet::Portable;
  // The kernel that reads count rows (AVX-512 with VBMI2), used only with
  // the AVX-512 kernels.
  bool number_kernel = false;
};

// The best this processor has, found out once; PAIRSCORE_KERNELS=portable or
// =avx2 in the environment asks for less (to compare the kernels with each
// other, and to time the portable code on any machine). No kernel changes a
// result.
const Processor& processor();

inline bool use_kernels(KernelSet set) { return processor().kernels >= set; }

const char* kernel_set_name(KernelSet set);

}  // namespace pairscore
