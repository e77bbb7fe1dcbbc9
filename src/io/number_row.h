#pragma once
// The count-row reader's kernels. (Internal to the library.)
#include <cstddef>
#include <cstdint>

#include "io/processor.h"
#include "pairscore/io/number_parser.h"

namespace pairscore {

// read_number_row with the kernels of a set: the AVX-512 VBMI2 kernel for
// the runs of whole numbers with the AVX-512 set on a processor that has
// VBMI2, the scalar code otherwise (the same numbers); read_number_row takes
// the processor's set.
NumberRow read_number_row_using(KernelSet kernels, const char* p, const char* end, double* out, int capacity,
                                std::ptrdiff_t stride);

// Bit k of `white` / `digits` is set when p[k] is white space / a digit, for
// the 64 bytes at p: byte by byte (the definition, and the code where there
// is no SSE2), and with SSE2 16 bytes at a time where there is.
void classify_64_bytes_bytewise(const char* p, std::uint64_t& white, std::uint64_t& digits);
void classify_64_bytes(const char* p, std::uint64_t& white, std::uint64_t& digits);

#if PAIRSCORE_X86_KERNELS
// parse_three_decimal_fields for three fields of the shape "%8.3f" writes
// (blanks, at most one minus sign right before the digits, one to four digits,
// the point in the field's fifth byte, three digits), all three at once; false,
// leaving `values` unchanged, when any field has another shape.
bool avx2_point_three_fields(const char* p, double values[3]);

// The whole numbers of the next 64 bytes at p (fewer at the end of the text),
// when they are only digits and white space, eight numbers at a time. Returns
// the bytes read (the block, or up to the start of a number that may go on
// past it); 0 when the reading stops at p (other text, or 64 digits in a
// row); -1 when the block is the scalar code's to read: a number of more than
// eight digits, or more numbers than `capacity` has room for.
int avx512_whole_numbers(const char* p, const char* end, double* out, std::ptrdiff_t stride, int capacity,
                         int& count);
#endif

}  // namespace pairscore
