// Sine and cosine that give glibc's results (correctly rounded in practice)
// on every platform the layer is built for.
//
// MinGW-w64's sin and cos are the x87 fsin and fcos instructions, whose
// reduction by a 66-bit pi is off near multiples of pi: sin(pi) comes out as
// 1.2246063538223773e-16 instead of 1.2246467991473532e-16. There the argument
// is reduced here, by a 128-bit pi/2 in extended precision, and only the
// reduced argument (at most pi/4) goes to the x87, whose extended result is
// then rounded once to double. Beyond 2^30 the reduction would lose bits and
// the C library answers.
#pragma once

#include <cmath>

namespace cg_detail {

#if defined(_WIN32) && (defined(__x86_64__) || defined(__i386__))

struct SineCosine {
  double sine;
  double cosine;
};

inline SineCosine SinCos(double x) noexcept {
  if (!(std::fabs(x) < 0x1p30)) return {std::sin(x), std::cos(x)};  // also inf and NaN
  if (std::fabs(x) < 0x1p-27) return {x, 1.0};                      // sin x == x, cos x == 1 once rounded
  // pi/2 in three parts: the first two of 32 bits, so k times them is exact.
  constexpr long double kPio2Hi = 0xc90fdaa200000000p-63L;
  constexpr long double kPio2Mid = 0x85a308d300000000p-97L;
  constexpr long double kPio2Lo = 0x98cc51701b839a25p-132L;
  constexpr long double kTwoOverPi = 0.636619772367581343075535053490057448L;
  const long double k = std::nearbyint(static_cast<long double>(x) * kTwoOverPi);
  const long double r = ((static_cast<long double>(x) - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
  const long double s = std::sin(r);
  const long double c = std::cos(r);
  switch (static_cast<long long>(k) & 3) {
    case 0:
      return {static_cast<double>(s), static_cast<double>(c)};
    case 1:
      return {static_cast<double>(c), static_cast<double>(-s)};
    case 2:
      return {static_cast<double>(-s), static_cast<double>(-c)};
    default:
      return {static_cast<double>(-c), static_cast<double>(s)};
  }
}

inline double Sin(double x) noexcept { return SinCos(x).sine; }
inline double Cos(double x) noexcept { return SinCos(x).cosine; }

#else

inline double Sin(double x) noexcept { return std::sin(x); }
inline double Cos(double x) noexcept { return std::cos(x); }

#endif

}  // namespace cg_detail
