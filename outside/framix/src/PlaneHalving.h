// Halving a picture plane: each pixel of the result is the rounded mean of
// a 2x2 block of the source.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace framix {

// One output row from two input rows; sixteen pixels at a time with SSE2
// where the machine has it. The sums are exact, so both paths give the same
// bytes.
inline void HalveRow(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i two = _mm_set1_epi16(2);
  for (; x + 16 <= width; x += 16) {
    const __m128i pairs[4] = {
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * x)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 2 * x + 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * x)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 2 * x + 16)),
    };
    __m128i sums[2];
    for (int half = 0; half < 2; ++half) {
      const __m128i a = pairs[half], b = pairs[half + 2];
      const __m128i even = _mm_add_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
      const __m128i odd = _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
      sums[half] = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(even, odd), two), 2);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(sums[0], sums[1]));
  }
#endif
  for (; x < width; ++x) {
    out[x] = static_cast<uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
  }
}

inline void HalvePlane(const uint8_t* source, int sourceStride, int width, int height, uint8_t* target, int targetStride) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* top = source + static_cast<ptrdiff_t>(2 * y) * sourceStride;
    HalveRow(top, top + sourceStride, width, target + static_cast<ptrdiff_t>(y) * targetStride);
  }
}

}  // namespace framix
