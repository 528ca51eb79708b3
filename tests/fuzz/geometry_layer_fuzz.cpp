// Every CoreGraphics operation of the portable layer over arbitrary doubles
// (NaN of any payload, infinities, subnormals, huge values), so that
// UndefinedBehaviorSanitizer sees each one with them, plus the few facts that
// hold for every input whatever it holds.
//
// Input: two rectangles, a point, a size, two transforms, then dx, dy, the
// divide amount and an angle, each double as fuzz::Input reads it; last the
// 32-bit divide edge.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/coregraphics.h"
#include "fuzz_input.h"

namespace {

// Turns one fuzz input into two rectangles, a point, a size, two transforms and some scalars, then
// passes them to Rectangle three times and to Transform once. Each property goes through Expect,
// which prints its text and aborts when it does not hold, so the process stops at the input that
// broke it. Calls whose result is dropped are there to be executed under the sanitizer. The order
// of the reads fixes what each byte of an input means, so changing it gives saved inputs another
// meaning.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "\n==fuzz== %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Four initializers run left to right, while function arguments may be evaluated in any order.
// Reading inside the CGRectMake call would let the compiler choose which bytes become x.
CGRect ReadRect(fuzz::Input& in) {
  const double x = in.Double(), y = in.Double(), w = in.Double(), h = in.Double();
  return CGRectMake(x, y, w, h);
}

CGAffineTransform ReadTransform(fuzz::Input& in) {
  double f[6];
  for (double& field : f) field = in.Double();
  return CGAffineTransformMake(f[0], f[1], f[2], f[3], f[4], f[5]);
}

bool HasNaN(CGRect r) {
  return std::isnan(r.origin.x) || std::isnan(r.origin.y) || std::isnan(r.size.width) ||
         std::isnan(r.size.height);
}
bool AllFinite(CGAffineTransform t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.tx) && std::isfinite(t.ty);
}
bool HasNaN(CGAffineTransform t) {
  return std::isnan(t.a) || std::isnan(t.b) || std::isnan(t.c) || std::isnan(t.d) || std::isnan(t.tx) ||
         std::isnan(t.ty);
}

// Equal as values, NaN matching NaN.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Zeros of either sign count as equal here; SameBits is the check that tells them apart.
bool Same(CGRect a, CGRect b) {
  return Same(a.origin.x, b.origin.x) && Same(a.origin.y, b.origin.y) && Same(a.size.width, b.size.width) &&
         Same(a.size.height, b.size.height);
}
bool Same(CGAffineTransform a, CGAffineTransform b) {
  return Same(a.a, b.a) && Same(a.b, b.b) && Same(a.c, b.c) && Same(a.d, b.d) && Same(a.tx, b.tx) &&
         Same(a.ty, b.ty);
}
// Compares representations, so -0.0 differs from 0.0 and a NaN must keep its payload. Used where a
// rectangle has to come back untouched.
bool SameBits(CGRect a, CGRect b) {
  return std::bit_cast<uint64_t>(a.origin.x) == std::bit_cast<uint64_t>(b.origin.x) &&
         std::bit_cast<uint64_t>(a.origin.y) == std::bit_cast<uint64_t>(b.origin.y) &&
         std::bit_cast<uint64_t>(a.size.width) == std::bit_cast<uint64_t>(b.size.width) &&
         std::bit_cast<uint64_t>(a.size.height) == std::bit_cast<uint64_t>(b.size.height);
}

// A size that is not negative: NaN passes, as inf - inf makes one from
// operands that are not NaN.
bool NotNegative(CGRect r) { return !(r.size.width < 0) && !(r.size.height < 0); }

// Whether r is null is settled first, because many later checks are waived for it: a null
// rectangle may keep arbitrary other fields, such as a negative width.
void Rectangle(CGRect r, CGRect other, CGPoint p, CGAffineTransform t, double dx, double dy, double amount,
               uint32_t edge) {
  const bool null = CGRectIsNull(r);
  Expect(!null || CGRectIsEmpty(r), "a null rectangle that is not empty");
  CGRectIsInfinite(r);

  const CGRect standard = CGRectStandardize(r);
  Expect(CGRectIsNull(standard) == null, "Standardize changed whether the rectangle is null");
  Expect(null || NotNegative(standard), "Standardize left a negative size");
  // After one pass no size is negative, so a second pass has nothing to fold and must keep every
  // bit.
  Expect(SameBits(CGRectStandardize(standard), standard), "Standardize is not idempotent");

  // Two null rectangles are equal whatever else they hold, so (inf, NaN, 1, 1) equals itself; any
  // other rectangle with a NaN does not.
  Expect(CGRectEqualToRect(r, r) == (null || !HasNaN(r)), "EqualToRect(r, r) is wrong");

  const double minX = CGRectGetMinX(r), midX = CGRectGetMidX(r), maxX = CGRectGetMaxX(r);
  const double minY = CGRectGetMinY(r), midY = CGRectGetMidY(r), maxY = CGRectGetMaxY(r);
  // The comparisons are negated so that a NaN edge passes; minX <= midX would be false for it.
  Expect(!(minX > midX) && !(midX > maxX), "the x edges are out of order");
  Expect(!(minY > midY) && !(midY > maxY), "the y edges are out of order");

  if (CGRectContainsPoint(r, p)) {
    Expect(!CGRectIsEmpty(r), "an empty rectangle contains a point");
    Expect(minX <= p.x && p.x < maxX && minY <= p.y && p.y < maxY,
           "a contained point lies outside the edges");
  }

  const CGRect both = CGRectUnion(r, other);
  if (null) Expect(SameBits(both, other), "the union with null is not the other rectangle");
  // Two null operands are left out: by the check above, each order would return its second
  // operand, and their other fields may differ.
  if (!null && !CGRectIsNull(other)) {
    Expect(NotNegative(both), "a union with a negative size");
    Expect(Same(both, CGRectUnion(other, r)), "Union is not symmetric");
  }

  const CGRect overlap = CGRectIntersection(r, other);
  Expect(CGRectIsNull(overlap) || NotNegative(overlap), "an intersection with a negative size");
  Expect(Same(overlap, CGRectIntersection(other, r)), "Intersection is not symmetric");
  Expect(CGRectIntersectsRect(r, other) == CGRectIntersectsRect(other, r), "IntersectsRect is not symmetric");
  CGRectContainsRect(r, other);
  CGRectContainsRect(other, r);

  const CGRect inset = CGRectInset(r, dx, dy);
  // Unlike NotNegative, >= 0 also rejects NaN, so an inset whose size becomes NaN has to come back
  // null.
  if (!null)
    Expect(CGRectIsNull(inset) || (inset.size.width >= 0 && inset.size.height >= 0), "Inset went negative");
  CGRectOffset(r, dx, dy);

  const CGRect integral = CGRectIntegral(r);
  if (!null) {
    Expect(NotNegative(integral), "Integral with a negative size");
    // Infinite and NaN origins are let through, as floor(NaN) == NaN is false.
    Expect(!std::isfinite(integral.origin.x) || std::floor(integral.origin.x) == integral.origin.x,
           "Integral's x is not whole");
    Expect(!std::isfinite(integral.origin.y) || std::floor(integral.origin.y) == integral.origin.y,
           "Integral's y is not whole");
  }

  // Outputs start as a marker: an edge past 3 must leave both alone.
  const CGRect marker = CGRectMake(-1.5, 2.5, -3.5, 4.5);
  CGRect slice = marker, remainder = marker;
  CGRectDivide(r, &slice, &remainder, amount, static_cast<CGRectEdge>(edge));
  if (edge > CGRectMaxYEdge) {
    Expect(SameBits(slice, marker) && SameBits(remainder, marker), "Divide wrote for an edge past 3");
  } else if (!null) {
    Expect(NotNegative(slice) && NotNegative(remainder), "Divide made a negative size");
  }
  // With both outputs missing the call must still return, for edges inside and outside the four.
  CGRectDivide(r, nullptr, nullptr, amount, static_cast<CGRectEdge>(edge));

  const CGRect moved = CGRectApplyAffineTransform(r, t);
  if (!null) Expect(NotNegative(moved), "ApplyAffineTransform made a negative size");
}

void Transform(CGAffineTransform t, CGAffineTransform u, CGPoint p, CGSize s, double dx, double dy,
               double angle) {
  CGPointApplyAffineTransform(p, t);
  CGSizeApplyAffineTransform(s, t);
  CGPointEqualToPoint(p, p);
  CGSizeEqualToSize(s, s);

  Expect(CGAffineTransformEqualToTransform(t, t) == !HasNaN(t), "EqualToTransform(t, t) is wrong");
  CGAffineTransformIsIdentity(t);
  const CGAffineTransform product = CGAffineTransformConcat(t, u);
  CGAffineTransformConcat(u, t);
  // An infinite field would meet a zero of the identity, and inf * 0 is NaN, so the product equals
  // t only for finite fields.
  if (AllFinite(t)) {
    Expect(Same(CGAffineTransformConcat(CGAffineTransformIdentity, t), t), "Identity * t is not t");
    Expect(Same(CGAffineTransformConcat(t, CGAffineTransformIdentity), t), "t * Identity is not t");
  }
  (void)product;

  const CGAffineTransform inverse = CGAffineTransformInvert(t);
  const double det = t.a * t.d - t.b * t.c;
  // A NaN determinant is neither below nor above 0, so it counts as singular too. memcmp then
  // demands the same bytes, NaN payloads and zero signs included.
  if (!(det < 0 || det > 0))
    Expect(std::memcmp(&inverse, &t, sizeof t) == 0, "a singular transform came back changed");

  CGAffineTransformTranslate(t, dx, dy);
  CGAffineTransformScale(t, dx, dy);
  CGAffineTransformRotate(t, angle);
  CGAffineTransformMakeTranslation(dx, dy);
  CGAffineTransformMakeScale(dx, dy);
  const CGAffineTransform rotation = CGAffineTransformMakeRotation(angle);
  // The sine and cosine of an infinite angle are NaN, which would fail <= 1.
  if (std::isfinite(angle))
    Expect(std::fabs(rotation.a) <= 1 && std::fabs(rotation.b) <= 1, "a rotation beyond 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const CGRect r = ReadRect(in);
  const CGRect other = ReadRect(in);
  const double px = in.Double(), py = in.Double();
  const double sw = in.Double(), sh = in.Double();
  const CGAffineTransform t = ReadTransform(in);
  const CGAffineTransform u = ReadTransform(in);
  const double dx = in.Double(), dy = in.Double(), amount = in.Double(), angle = in.Double();
  const uint32_t edge = in.Bits32();

  Rectangle(r, other, CGPointMake(px, py), t, dx, dy, amount, edge);
  // The second run swaps the roles and borrows angle as the amount. Masking with 3 gives a valid
  // edge, whereas few of the raw 32-bit values are below 4, so dividing is exercised for each
  // input.
  Rectangle(other, r, CGPointMake(py, px), u, dy, dx, angle, edge & 3);
  // A standardized r against CGRectNull makes sure the null operand is met for each input, which
  // arbitrary doubles would seldom give.
  Rectangle(CGRectStandardize(r), CGRectNull, CGPointZero, CGAffineTransformIdentity, dx, dy, amount,
            edge & 3);
  Transform(t, u, CGPointMake(px, py), CGSizeMake(sw, sh), dx, dy, angle);
  return 0;
}
