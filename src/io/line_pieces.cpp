/*
 * Finds the first newline or zero byte in n bytes, or gives n when there is none. The search
 * starts with the widest step allowed and hands what is too short for it to the next narrower one.
 */
#include "pairscore/io/line_pieces.h"

#include "io/processor.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>
#elif PAIRSCORE_SSE2
#include <emmintrin.h>
#endif

namespace pairscore {

namespace {

std::size_t bytewise_newline_or_nul(const char* p, std::size_t k, std::size_t n) {
  for (; k < n; ++k)
    if (p[k] == '\n' || p[k] == '\0') return k;
  return n;
}

// From byte k on.
std::size_t sse2_newline_or_nul(const char* p, std::size_t k, std::size_t n) {
#if PAIRSCORE_SSE2
  const __m128i newline = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
  for (; k + 16 <= n; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, nul)));
    // Bit i of the mask stands for byte k + i, so the lowest set bit is the first match.
    if (found) return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
  }
#endif
  return bytewise_newline_or_nul(p, k, n);
}

#if PAIRSCORE_X86_KERNELS
// A line of a PDB file, 81 bytes, in three steps.
__attribute__((target("avx2"))) std::size_t avx2_newline_or_nul(const char* p, std::size_t n) {
  std::size_t k = 0;
  const __m256i newline = _mm256_set1_epi8('\n'), nul = _mm256_setzero_si256();
  for (; k + 32 <= n; k += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    const int found =
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, newline), _mm256_cmpeq_epi8(bytes, nul)));
    if (found) return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
  }
  // With n 81 and the newline at byte 80, two steps here reach 64, one 16-byte step reaches 80 and
  // the bytewise loop finds it.
  return sse2_newline_or_nul(p, k, n);
}
#endif

}  // namespace

std::size_t find_newline_or_nul(const char* p, std::size_t n) {
#if PAIRSCORE_X86_KERNELS
  // The choice is made at run time because AVX2 instructions fault on a processor without them.
  if (use_kernels(KernelSet::Avx2)) return avx2_newline_or_nul(p, n);
#endif
  return sse2_newline_or_nul(p, 0, n);
}

}  // namespace pairscore
