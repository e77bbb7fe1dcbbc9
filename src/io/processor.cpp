/*
 * Finds the best kernel set on the first call to processor() and keeps it for the life of the
 * process, so later changes to the environment have no effect.
 */
#include "io/processor.h"

#include <cstdlib>
#include <cstring>

namespace pairscore {

namespace {

Processor detect() {
  Processor found;
#if PAIRSCORE_X86_KERNELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) found.kernels = KernelSet::Avx2;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq"))
    found.kernels = KernelSet::Avx512;
  // The AVX-512 set alone is not enough: the number kernel also needs byte-wise instructions.
  found.number_kernel = found.kernels == KernelSet::Avx512 && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#endif
  if (const char* asked = std::getenv("PAIRSCORE_KERNELS")) {
    KernelSet most = found.kernels;
    if (std::strcmp(asked, "portable") == 0) most = KernelSet::Portable;
    if (std::strcmp(asked, "avx2") == 0) most = KernelSet::Avx2;
    // The environment can only lower the set; unknown names change nothing. Any lowering leaves
    // AVX-512, so the number kernel goes too.
    if (most < found.kernels) {
      found.kernels = most;
      found.number_kernel = false;
    }
  }
  return found;
}

}  // namespace

const Processor& processor() {
  static const Processor found = detect();
  return found;
}

const char* kernel_set_name(KernelSet set) {
  switch (set) {
    case KernelSet::Avx512: return "avx512";
    case KernelSet::Avx2: return "avx2";
    case KernelSet::Portable: break;
  }
  return "portable";
}

}  // namespace pairscore
