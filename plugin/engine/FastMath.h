#pragma once

// Fast base-2 arithmetic for the audio thread: 2^p, log2 (x) and 1 / v in single precision,
// without library calls, tables or branches. Deliberately free of any framework header, so
// that it can be compiled and checked on its own for every target processor.

#include <cstdint>
#include <cstring>

#if defined (__aarch64__) || defined (_M_ARM64)
 #include <arm_neon.h>
 #define DRELLIN_FAST_MATH_ARM64 1
#elif defined (__x86_64__) || defined (_M_X64)
 #include <emmintrin.h>
 #define DRELLIN_FAST_MATH_X86_64 1
#endif

/** The 32-bit pattern of a float, read as an unsigned integer (a bit copy, not a conversion). */
inline uint32_t floatBits (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** The float whose 32-bit pattern is the given unsigned integer (a bit copy, not a conversion). */
inline float floatFromBits (uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** Reads y, which must lie in [256, 512), as 256 + E and returns 2^(floor (E) - 127) × (1 + frac (E)):
    the mantissa field of y (E to 15 fraction bits) moved up by 8 bits into exponent and mantissa.
    The lowest 8 bits of the result are always 0.
*/
inline float linearMantissaExp2 (float y) noexcept
{
    // The same bit operations, done in vector registers where the processor has them: the
    // value then need not cross to the integer unit and back, which matters in the
    // ballistics' per-sample recurrence.
#if DRELLIN_FAST_MATH_X86_64
 #if defined (__GNUC__) && ! defined (__clang__)
    // y taken as lane 0 of its vector register as it stands, without a broadcast: the other
    // lanes hold whatever they held, and only lane 0 is used. (Clang's back end rejects a
    // float tied to a vector operand, so Clang builds broadcast.)
    __m128 lanes;
    asm ("" : "=x" (lanes) : "0" (y));
 #else
    const __m128 lanes = _mm_set1_ps (y);
 #endif
    const __m128i bits = _mm_castps_si128 (lanes);
    return _mm_cvtss_f32 (_mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (bits, _mm_set1_epi32 (0x7FFFFF)), 8)));
#elif DRELLIN_FAST_MATH_ARM64
    const uint32x2_t bits = vreinterpret_u32_f32 (vdup_n_f32 (y));
    return vget_lane_f32 (vreinterpret_f32_u32 (vshl_n_u32 (vand_u32 (bits, vdup_n_u32 (0x7FFFFFu)), 8)), 0);
#else
    return floatFromBits ((floatBits (y) & 0x7FFFFFu) << 8);
#endif
}

#if DRELLIN_RECIPROCAL_EDGE_TESTS
 #if ! DRELLIN_FAST_MATH_X86_64
  #error "DRELLIN_RECIPROCAL_EDGE_TESTS stands in for the x86-64 estimate only"
 #endif
/** Test builds only, never the plug-in: 1 / v moved to an edge of the x86-64 estimate's bound,
    the edge chosen by the test binary when it starts (tests/support/ReciprocalEdge.cpp).
*/
float reciprocalAtEdge (float v) noexcept;
#endif

/** 1 / v, approximately, for v >= 0.85.

    64-bit Arm: the reciprocal estimate refined by two Newton-Raphson steps, each 2 − v × r formed
    in one fused instruction; relative error below 1.2e-7, and exactly 1 for v = 1.
    x86-64: the reciprocal estimate instruction alone; relative error at most 1.5 × 2^-12, with low
    bits that differ between processor makers.
    Other processors: a true division.
*/
inline float fastReciprocal (float v) noexcept
{
#if DRELLIN_FAST_MATH_ARM64
    float r = vrecpes_f32 (v);
    r = r * vrecpss_f32 (v, r);
    r = r * vrecpss_f32 (v, r);
    return r;
#elif DRELLIN_RECIPROCAL_EDGE_TESTS
    return reciprocalAtEdge (v);
#elif DRELLIN_FAST_MATH_X86_64
    // Broadcast rather than _mm_set_ss: zeroing the upper lanes would cost compilers a round
    // trip through an integer register; only lane 0 is used.
    return _mm_cvtss_f32 (_mm_rcp_ss (_mm_set1_ps (v)));
#else
    return 1.0f / v;
#endif
}

/** 2^p within a relative error of 7e-5 for -126 <= p < 128; at every whole p the result is
    2^p × (1 + 2^-15). Outside that range the result is meaningless (no clamping).
*/
inline float fastPow2 (float p) noexcept
{
    // 383 + p lies in [256, 512) for the valid range: the low 15 mantissa bits of t hold frac (p).
    const float t = 383.0f + p;
    const float m = floatFromBits (((floatBits (t) & 0x7FFFu) << 8) | 0x3F800000u); // 1 + frac (p)

    // y = 256 + p + 127 + a correction that depends on m alone; a true division, on purpose.
    const float y = (p + 378.76422f) - 1.4901291f * m + 27.728f / (5.8425255f - m);

    // linearMantissaExp2 (y), in integer registers: this form lets the compiler vectorise a
    // loop of fastPow2 calls, which the vector-register form prevents.
    return floatFromBits ((floatBits (y) & 0x7FFFFFu) << 8);
}

/** log2 (x) within 1.1e-4 for positive finite normal x (plus at most 0.00075 with the x86-64
    reciprocal estimate). The sign of x is ignored; zero reads as about -127, infinity as about 128.
*/
inline float fastLog2 (float x) noexcept
{
    const uint32_t u = floatBits (x);
    const float mx = floatFromBits ((u & 0x7FFFFFu) | 0x3F000000u); // mantissa of x in [0.5, 1)
    const float y = floatFromBits (0x43800000u | (u >> 8));          // 256 + u / 2^23, 15 fraction bits

    return y - 380.22543f - 1.4980303f * mx - 1.72588f * fastReciprocal (mx + 0.35208872f);
}
