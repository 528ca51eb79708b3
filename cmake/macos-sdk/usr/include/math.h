/* math(3) on macOS: the C standard's functions in double, float and long
   double (on x86_64 long double is the x87's 80 bits, on arm64 it is double).
   The classification macros use clang's builtins, as the system's do. */
#ifndef _MATH_H_
#define _MATH_H_
#include <_darwin_types.h>

/* Offers constants and classification macros that the compiler expands in place, and declares the
   functions, which are resolved at link time. Two helper macros write out the double, float and
   long double forms of functions whose arguments and result share one type; those with other
   shapes are declared by hand. The helpers are undefined at the end so that they do not reach the
   including file. */
typedef float float_t;
typedef double double_t;

#define HUGE_VAL __builtin_huge_val()
#define HUGE_VALF __builtin_huge_valf()
#define HUGE_VALL __builtin_huge_vall()
#define INFINITY __builtin_inff()
#define NAN __builtin_nanf("0x7fc00000")
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5
/* Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
   wider type. Both ilogb constants have the same value, so the result alone does not tell a zero
   argument from a NaN. */
#define FP_ILOGB0 (-2147483647 - 1)
#define FP_ILOGBNAN (-2147483647 - 1)
#define MATH_ERRNO 1
#define MATH_ERREXCEPT 2
/* Errors show up as floating-point exception flags and not in errno, so code that checks errno
   after a math call learns nothing. */
#define math_errhandling MATH_ERREXCEPT

/* The builtin takes its answers in a fixed order: NaN, infinite, normal, subnormal, zero. That is
   not the numeric order of the constants, so the arguments must not be sorted. */
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define isfinite(x) __builtin_isfinite(x)
#define isinf(x) __builtin_isinf(x)
#define isnan(x) __builtin_isnan(x)
#define isnormal(x) __builtin_isnormal(x)
#define signbit(x) __builtin_signbit(x)
/* Unlike the plain operators, these comparisons raise no invalid exception for a quiet NaN; they
   just give false, and isunordered gives true. */
#define isgreater(x, y) __builtin_isgreater(x, y)
#define isgreaterequal(x, y) __builtin_isgreaterequal(x, y)
#define isless(x, y) __builtin_isless(x, y)
#define islessequal(x, y) __builtin_islessequal(x, y)
#define islessgreater(x, y) __builtin_islessgreater(x, y)
#define isunordered(x, y) __builtin_isunordered(x, y)

/* _MATH_ONE(cos) declares cos, cosf and cosl. The semicolons are inside the macro, so its uses
   carry none. */
#define _MATH_ONE(name) double name(double); float name##f(float); long double name##l(long double);
#define _MATH_TWO(name) \
  double name(double, double); float name##f(float, float); long double name##l(long double, long double);

__DARWIN_BEGIN_DECLS
_MATH_ONE(acos) _MATH_ONE(asin) _MATH_ONE(atan) _MATH_TWO(atan2) _MATH_ONE(cos) _MATH_ONE(sin)
_MATH_ONE(tan) _MATH_ONE(acosh) _MATH_ONE(asinh) _MATH_ONE(atanh) _MATH_ONE(cosh) _MATH_ONE(sinh)
_MATH_ONE(tanh) _MATH_ONE(exp) _MATH_ONE(exp2) _MATH_ONE(expm1) _MATH_ONE(log) _MATH_ONE(log10)
_MATH_ONE(log2) _MATH_ONE(log1p) _MATH_ONE(logb) _MATH_ONE(fabs) _MATH_ONE(cbrt) _MATH_TWO(hypot)
_MATH_TWO(pow) _MATH_ONE(sqrt) _MATH_ONE(erf) _MATH_ONE(erfc) _MATH_ONE(lgamma) _MATH_ONE(tgamma)
_MATH_ONE(ceil) _MATH_ONE(floor) _MATH_ONE(nearbyint) _MATH_ONE(rint) _MATH_ONE(round) _MATH_ONE(trunc)
_MATH_TWO(fmod) _MATH_TWO(remainder) _MATH_TWO(copysign) _MATH_TWO(nextafter) _MATH_TWO(fdim)
_MATH_TWO(fmax) _MATH_TWO(fmin)
double fma(double, double, double);
float fmaf(float, float, float);
long double fmal(long double, long double, long double);
double frexp(double, int*);
float frexpf(float, int*);
long double frexpl(long double, int*);
double ldexp(double, int);
float ldexpf(float, int);
long double ldexpl(long double, int);
double modf(double, double*);
float modff(float, float*);
long double modfl(long double, long double*);
int ilogb(double);
int ilogbf(float);
int ilogbl(long double);
double scalbn(double, int);
float scalbnf(float, int);
long double scalbnl(long double, int);
double scalbln(double, long);
float scalblnf(float, long);
long double scalblnl(long double, long);
/* The lrint family rounds by the current rounding mode, the lround family rounds halves away from
   zero: in the default mode 2.5 gives 2 from lrint and 3 from lround. */
long lrint(double);
long lrintf(float);
long lrintl(long double);
long long llrint(double);
long long llrintf(float);
long long llrintl(long double);
long lround(double);
long lroundf(float);
long lroundl(long double);
long long llround(double);
long long llroundf(float);
long long llroundl(long double);
double remquo(double, double, int*);
float remquof(float, float, int*);
long double remquol(long double, long double, int*);
double nan(const char*);
float nanf(const char*);
long double nanl(const char*);
double nexttoward(double, long double);
float nexttowardf(float, long double);
long double nexttowardl(long double, long double);
__DARWIN_END_DECLS

#undef _MATH_ONE
#undef _MATH_TWO
#endif
