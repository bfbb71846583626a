// Floating-point mode of a run: subnormal numbers flushed to zero while the
// engine computes, the caller's mode put back afterwards.
#include "simutil.h"

#if defined(__x86_64__)
#include <pmmintrin.h>
#include <xmmintrin.h>

// Flush-to-zero (results) and denormals-are-zero (operands).
static constexpr unsigned FLUSH_BITS = _MM_FLUSH_ZERO_MASK | _MM_DENORMALS_ZERO_MASK;

FPflushScope::FPflushScope() : saved(_mm_getcsr() & FLUSH_BITS)
{
    _mm_setcsr(_mm_getcsr() | FLUSH_BITS);
}

FPflushScope::~FPflushScope()
{
    _mm_setcsr((_mm_getcsr() & ~FLUSH_BITS) | saved);
}

bool FPflushing()
{
    return (_mm_getcsr() & FLUSH_BITS) == FLUSH_BITS;
}

#else

FPflushScope::FPflushScope() : saved(0) {}

FPflushScope::~FPflushScope() {}

bool FPflushing()
{
    return false;
}

#endif
