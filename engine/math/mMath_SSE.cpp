// The processor-specific 4x4 multiply. Each output row is the sum of the
// rows of b weighted by that row of a, added in the same order as the plain
// routine, so both give the same sixteen values.
#include <cstring>

#include "math/mMathFn.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define CORVEX_HAVE_SSE 1
#endif

namespace MathFn {

void multiplyMatricesSSE(const F32* a, const F32* b, F32* out) {
#ifdef CORVEX_HAVE_SSE
  const __m128 b0 = _mm_loadu_ps(b), b1 = _mm_loadu_ps(b + 4), b2 = _mm_loadu_ps(b + 8), b3 = _mm_loadu_ps(b + 12);
  __m128 rows[4];
  for (int i = 0; i < 4; ++i) {
    __m128 r = _mm_mul_ps(_mm_set1_ps(a[i * 4]), b0);
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a[i * 4 + 1]), b1));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a[i * 4 + 2]), b2));
    rows[i] = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a[i * 4 + 3]), b3));
  }
  // Stored only after every row is read, so out may be a or b.
  for (int i = 0; i < 4; ++i) _mm_storeu_ps(out + i * 4, rows[i]);
#else
  multiplyMatricesC(a, b, out);
#endif
}

}  // namespace MathFn

void installMath3DNow() { MathFn::multiplyMatrices = MathFn::multiplyMatricesC; }

void installMathSSE() { MathFn::multiplyMatrices = MathFn::multiplyMatricesSSE; }
