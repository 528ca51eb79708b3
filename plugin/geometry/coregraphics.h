// CoreGraphics geometry: points, sizes, rectangles and affine transforms, answering
// as Apple's framework does on 64-bit macOS (CGFloat is double). On Apple the
// framework itself is used; everywhere else this file is the implementation, so code
// written against the Mac keeps its meaning on Linux and Windows. A Mac build with
// QUARVELIND_PORTABLE_COREGRAPHICS uses this file too, so both can be tested there.
#pragma once

#if defined(__APPLE__) && !defined(QUARVELIND_PORTABLE_COREGRAPHICS)
#define QUARVELIND_COREGRAPHICS_FRAMEWORK 1
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>
#else
#define QUARVELIND_COREGRAPHICS_FRAMEWORK 0

#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/sine_cosine.h"

using CGFloat = double;

struct CGPoint {
  CGFloat x, y;
};
struct CGSize {
  CGFloat width, height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};

// The transform is the matrix a row vector [x y 1] is multiplied by:
//
//     | a   b   0 |
//     | c   d   0 |
//     | tx  ty  1 |
//
// so a point maps to (a*x + c*y + tx, b*x + d*y + ty); tx and ty are the
// translation. Every product below is rounded on its own: the library and its tests
// are built with -ffp-contract=off and nothing here calls fma, because a fused
// multiply-add changes last bits (and decides whether a determinant is exactly 0).
struct CGAffineTransform {
  CGFloat a, b, c, d, tx, ty;
};

// Any 32-bit value is a CGRectEdge and reaches CGRectDivide unchanged, as it does
// through Apple's C interface; only 0-3 name an edge.
enum CGRectEdge : std::uint32_t {
  CGRectMinXEdge = 0,
  CGRectMinYEdge = 1,
  CGRectMaxXEdge = 2,
  CGRectMaxYEdge = 3,
};

// Apple exports these as extern const variables; constexpr variables with the same
// names let call sites read identically on both branches.
inline constexpr CGPoint CGPointZero = {0, 0};
inline constexpr CGSize CGSizeZero = {0, 0};
inline constexpr CGRect CGRectZero = {{0, 0}, {0, 0}};
// Null is "no rectangle at all", the answer of an intersection that does not exist.
// Only an origin field of +inf marks it; its canonical form is (+inf, +inf, 0, 0).
inline constexpr CGRect CGRectNull = {
    {std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()}, {0, 0}};
// Every field is finite: it spans -DBL_MAX/2 ... +DBL_MAX/2 on each axis, its middle is
// (0, 0), and its width DBL_MAX is the largest that still has a finite max edge.
inline constexpr CGRect CGRectInfinite = {
    {-std::numeric_limits<CGFloat>::max() / 2, -std::numeric_limits<CGFloat>::max() / 2},
    {std::numeric_limits<CGFloat>::max(), std::numeric_limits<CGFloat>::max()}};
inline constexpr CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

// Rectangles are (x, y, width, height) everywhere. A negative width or height is
// legal and means the rectangle runs the other way from its origin; unless a comment
// says otherwise, a function reads a rectangle standardized (see CGRectStandardize).
// -0.0 is not negative.

constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) noexcept { return {x, y}; }
constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) noexcept { return {width, height}; }
constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) noexcept {
  return {{x, y}, {width, height}};
}
constexpr CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                                  CGFloat ty) noexcept {
  return {a, b, c, d, tx, ty};
}

namespace cg_internal {

inline bool HasNaN(CGRect r) noexcept {
  return std::isnan(r.origin.x) || std::isnan(r.origin.y) || std::isnan(r.size.width) ||
         std::isnan(r.size.height);
}

// std::min and std::max drop a NaN when it is the first argument; these hand it on
// from either side, so a bounding box built from a NaN coordinate is NaN on that axis
// instead of quietly shrinking to the other operand.
inline CGFloat Lower(CGFloat p, CGFloat q) noexcept { return std::isnan(q) ? q : (q < p ? q : p); }
inline CGFloat Upper(CGFloat p, CGFloat q) noexcept { return std::isnan(q) ? q : (p < q ? q : p); }

}  // namespace cg_internal

// Null when either origin field is +inf, whatever the size; -inf is an ordinary
// coordinate. NaN is not +inf, so a NaN rectangle is not null (it is empty, below).
inline bool CGRectIsNull(CGRect r) noexcept {
  return r.origin.x == std::numeric_limits<CGFloat>::infinity() ||
         r.origin.y == std::numeric_limits<CGFloat>::infinity();
}

// Null, or a zero width or height (-0.0 included). A negative size is not empty and
// neither is CGRectInfinite. A NaN in any field counts as empty, deliberately: a
// rectangle that cannot be placed holds nothing, and callers that skip empty
// rectangles then skip it too.
inline bool CGRectIsEmpty(CGRect r) noexcept {
  return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0 || cg_internal::HasNaN(r);
}

// Exactly the four fields of CGRectInfinite; a wider rectangle, one with an infinite
// size, or one holding a NaN is not it.
inline bool CGRectIsInfinite(CGRect r) noexcept {
  return r.origin.x == CGRectInfinite.origin.x && r.origin.y == CGRectInfinite.origin.y &&
         r.size.width == CGRectInfinite.size.width && r.size.height == CGRectInfinite.size.height;
}

// A negative width moves x to x + width and makes the width positive; likewise the
// height. Any null rectangle becomes the canonical CGRectNull. NaN sizes are not
// negative and stay as they are; empty and infinite rectangles are already standard.
inline CGRect CGRectStandardize(CGRect r) noexcept {
  if (CGRectIsNull(r)) return CGRectNull;
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

// Edges and middle of the standardized rectangle. Min is x + width for a negative
// width, else x; max is the stored x for a negative width (not re-derived from the
// standardized fields, which can round differently), else x + width; mid is
// x + width/2 either way. All six are +inf for a null rectangle; CGRectInfinite gives
// -DBL_MAX/2, 0 and +DBL_MAX/2. A NaN width leaves min at x and makes mid and max NaN.
// Max is written "w >= 0 or NaN" rather than "w < 0 ? x : x + w": clang 14 at -O2 folds
// the latter into x + (w <= 0 ? -0.0 : w), which makes (-0) + (+0) come out -0.
inline CGFloat CGRectGetMinX(CGRect r) noexcept {
  if (CGRectIsNull(r)) return std::numeric_limits<CGFloat>::infinity();
  return r.size.width < 0 ? r.origin.x + r.size.width : r.origin.x;
}
inline CGFloat CGRectGetMidX(CGRect r) noexcept {
  if (CGRectIsNull(r)) return std::numeric_limits<CGFloat>::infinity();
  return r.origin.x + r.size.width / 2;
}
inline CGFloat CGRectGetMaxX(CGRect r) noexcept {
  if (CGRectIsNull(r)) return std::numeric_limits<CGFloat>::infinity();
  return r.size.width >= 0 || std::isnan(r.size.width) ? r.origin.x + r.size.width : r.origin.x;
}
inline CGFloat CGRectGetMinY(CGRect r) noexcept {
  if (CGRectIsNull(r)) return std::numeric_limits<CGFloat>::infinity();
  return r.size.height < 0 ? r.origin.y + r.size.height : r.origin.y;
}
inline CGFloat CGRectGetMidY(CGRect r) noexcept {
  if (CGRectIsNull(r)) return std::numeric_limits<CGFloat>::infinity();
  return r.origin.y + r.size.height / 2;
}
inline CGFloat CGRectGetMaxY(CGRect r) noexcept {
  if (CGRectIsNull(r)) return std::numeric_limits<CGFloat>::infinity();
  return r.size.height >= 0 || std::isnan(r.size.height) ? r.origin.y + r.size.height : r.origin.y;
}

// Any two null rectangles are equal and a null one equals nothing else. Otherwise the
// standardized fields compare with ==, so -0.0 equals 0.0 and a NaN equals nothing,
// not even the same rectangle.
inline bool CGRectEqualToRect(CGRect r1, CGRect r2) noexcept {
  const bool null1 = CGRectIsNull(r1);
  const bool null2 = CGRectIsNull(r2);
  if (null1 || null2) return null1 && null2;
  r1 = CGRectStandardize(r1);
  r2 = CGRectStandardize(r2);
  return r1.origin.x == r2.origin.x && r1.origin.y == r2.origin.y && r1.size.width == r2.size.width &&
         r1.size.height == r2.size.height;
}

// Half-open: min edges are inside, max edges are not, so CGRectZero holds no point,
// not even (0, 0). Null and empty rectangles (a NaN anywhere included) hold nothing,
// and a NaN coordinate of the point is in no rectangle.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) noexcept {
  if (CGRectIsEmpty(r)) return false;
  return CGRectGetMinX(r) <= p.x && p.x < CGRectGetMaxX(r) && CGRectGetMinY(r) <= p.y &&
         p.y < CGRectGetMaxY(r);
}

// Smallest rectangle holding both standardized rectangles: smaller min to larger max,
// the size a plain subtraction. Empty (non-null) rectangles take part, so
// CGRectZero pulls the result out to the origin. If one is null the other comes back
// exactly as stored, not standardized; both null give the second. CGRectInfinite
// swallows anything inside it. A NaN field makes the size on its axis NaN (and the
// origin too when the NaN is in the origin), from either operand.
inline CGRect CGRectUnion(CGRect r1, CGRect r2) noexcept {
  if (CGRectIsNull(r1)) return r2;
  if (CGRectIsNull(r2)) return r1;
  const CGFloat x0 = cg_internal::Lower(CGRectGetMinX(r1), CGRectGetMinX(r2));
  const CGFloat y0 = cg_internal::Lower(CGRectGetMinY(r1), CGRectGetMinY(r2));
  const CGFloat x1 = cg_internal::Upper(CGRectGetMaxX(r1), CGRectGetMaxX(r2));
  const CGFloat y1 = cg_internal::Upper(CGRectGetMaxY(r1), CGRectGetMaxY(r2));
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Overlap of the standardized rectangles: larger min to smaller max, the size a plain
// subtraction. Rectangles that only touch give the zero-size rectangle on the shared
// line or corner, not null; a gap on either axis gives CGRectNull. Null in, null out.
// A NaN in either input gives CGRectNull, deliberately: null lies inside anything,
// so the answer still claims no area it cannot vouch for.
inline CGRect CGRectIntersection(CGRect r1, CGRect r2) noexcept {
  if (CGRectIsNull(r1) || CGRectIsNull(r2)) return CGRectNull;
  const CGFloat x0 = cg_internal::Upper(CGRectGetMinX(r1), CGRectGetMinX(r2));
  const CGFloat y0 = cg_internal::Upper(CGRectGetMinY(r1), CGRectGetMinY(r2));
  const CGFloat x1 = cg_internal::Lower(CGRectGetMaxX(r1), CGRectGetMaxX(r2));
  const CGFloat y1 = cg_internal::Lower(CGRectGetMaxY(r1), CGRectGetMaxY(r2));
  // Lower and Upper carry a NaN edge through, and "not start <= end" rather than
  // "start > end" turns it into null; that covers NaN fields and the NaN edge of an
  // origin of -inf with an infinite width alike.
  if (!(x0 <= x1) || !(y0 <= y1)) return CGRectNull;
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Defined as "the union with r2 is r1 again": a null r2 is contained in anything, a
// null r1 contains only null rectangles, and empty rectangles on r1's edges (max
// edges included) are contained. Because the union's size is a fresh subtraction, a
// rectangle whose max edge does not subtract back to its width exactly, such as
// (0.1, 0, 0.2, 1), does not contain itself. Any NaN makes the answer false.
inline bool CGRectContainsRect(CGRect r1, CGRect r2) noexcept {
  return CGRectEqualToRect(CGRectUnion(r1, r2), r1);
}

namespace cg_internal {

// One axis of CGRectIntersectsRect: spans that start together always overlap, even
// at zero size; otherwise the later start must lie strictly before the end of the
// earlier span, so spans that merely touch do not overlap.
inline bool SpansOverlap(CGFloat min1, CGFloat max1, CGFloat min2, CGFloat max2) noexcept {
  if (min1 == min2) return true;
  return min1 < min2 ? min2 < max1 : min1 < max2;
}

}  // namespace cg_internal

// Not the same as "the intersection is not null": a shared edge or corner does not
// count, while a zero-size rectangle inside the other, or on its min corner, does, and
// CGRectZero intersects CGRectZero. Null intersects nothing, not even null. Any NaN
// field gives false, deliberately.
inline bool CGRectIntersectsRect(CGRect r1, CGRect r2) noexcept {
  if (CGRectIsNull(r1) || CGRectIsNull(r2) || cg_internal::HasNaN(r1) || cg_internal::HasNaN(r2)) {
    return false;
  }
  return cg_internal::SpansOverlap(CGRectGetMinX(r1), CGRectGetMaxX(r1), CGRectGetMinX(r2),
                                   CGRectGetMaxX(r2)) &&
         cg_internal::SpansOverlap(CGRectGetMinY(r1), CGRectGetMaxY(r1), CGRectGetMinY(r2),
                                   CGRectGetMaxY(r2));
}

// Moves each edge of the standardized rectangle inward by dx and dy (outward when
// negative): x + dx, y + dy, width - 2*dx, height - 2*dy. A size that would turn
// negative on either axis gives CGRectNull; zero is kept. Null comes back as stored.
// The size test is written "not >= 0" so that a NaN size is null too, on purpose.
inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) noexcept {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  const CGRect inset = {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
  if (!(inset.size.width >= 0) || !(inset.size.height >= 0)) return CGRectNull;
  return inset;
}

// The standardized rectangle moved by (dx, dy). Null comes back as stored. NaN
// spreads to the origin field it touches.
inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) noexcept {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  r.origin.x += dx;
  r.origin.y += dy;
  return r;
}

// Smallest rectangle with integral edges that holds the standardized one: min edges
// floored, max edges ceiled. An empty rectangle at a fractional position grows to
// one unit on that axis; one at an integral position stays empty. Null comes back as
// stored; CGRectInfinite comes back unchanged, as its edges are already integral.
// NaN spreads.
inline CGRect CGRectIntegral(CGRect r) noexcept {
  if (CGRectIsNull(r)) return r;
  const CGFloat x0 = std::floor(CGRectGetMinX(r));
  const CGFloat y0 = std::floor(CGRectGetMinY(r));
  return {{x0, y0}, {std::ceil(CGRectGetMaxX(r)) - x0, std::ceil(CGRectGetMaxY(r)) - y0}};
}

// Cuts the standardized rectangle in two along the given edge: the slice is the strip
// of thickness `amount` along that edge, the remainder the rest. The amount is clamped
// to 0 ... the rectangle's extent on that axis, so a negative amount gives an empty
// slice and one beyond the extent an empty remainder; a NaN amount is not clamped and
// spreads. A null rectangle gives CGRectNull for both. An edge outside 0-3 writes
// neither output, and a null output pointer is skipped rather than written.
inline void CGRectDivide(CGRect r, CGRect* slice, CGRect* remainder, CGFloat amount,
                         CGRectEdge edge) noexcept {
  if (edge > CGRectMaxYEdge) return;
  CGRect s = CGRectNull;
  CGRect rest = CGRectNull;
  if (!CGRectIsNull(r)) {
    r = CGRectStandardize(r);
    const bool on_x = edge == CGRectMinXEdge || edge == CGRectMaxXEdge;
    const CGFloat extent = on_x ? r.size.width : r.size.height;
    if (amount < 0) amount = 0;
    if (amount > extent) amount = extent;
    s = r;
    rest = r;
    switch (edge) {
      case CGRectMinXEdge:
        s.size.width = amount;
        rest.origin.x = r.origin.x + amount;
        rest.size.width = r.size.width - amount;
        break;
      case CGRectMaxXEdge:
        s.origin.x = r.origin.x + r.size.width - amount;
        s.size.width = amount;
        rest.size.width = r.size.width - amount;
        break;
      case CGRectMinYEdge:
        s.size.height = amount;
        rest.origin.y = r.origin.y + amount;
        rest.size.height = r.size.height - amount;
        break;
      case CGRectMaxYEdge:
        s.origin.y = r.origin.y + r.size.height - amount;
        s.size.height = amount;
        rest.size.height = r.size.height - amount;
        break;
    }
  }
  if (slice != nullptr) *slice = s;
  if (remainder != nullptr) *remainder = rest;
}

// (a*x + c*y) + tx and (b*x + d*y) + ty, in that order. NaN and infinities spread as
// the arithmetic takes them, zero entries included (0 * NaN is NaN, so even the
// identity carries a NaN x into y); a singular transform simply collapses points.
inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) noexcept {
  return {(t.a * p.x + t.c * p.y) + t.tx, (t.b * p.x + t.d * p.y) + t.ty};
}

// A size is a difference of points, so the translation does not apply. The result is
// not standardized: a mirroring transform gives a negative width or height.
inline CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) noexcept {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

// Bounding box of the four transformed corners of the standardized rectangle, so the
// result is standardized; a singular transform gives an empty box. Null and
// CGRectInfinite come back as stored, since their corners are not points to move. A
// NaN from the rectangle or the transform makes the axes it reaches NaN.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) noexcept {
  if (CGRectIsNull(r) || CGRectIsInfinite(r)) return r;
  const CGFloat x0 = CGRectGetMinX(r), x1 = CGRectGetMaxX(r);
  const CGFloat y0 = CGRectGetMinY(r), y1 = CGRectGetMaxY(r);
  const CGPoint corners[] = {
      CGPointApplyAffineTransform({x0, y0}, t),
      CGPointApplyAffineTransform({x1, y0}, t),
      CGPointApplyAffineTransform({x0, y1}, t),
      CGPointApplyAffineTransform({x1, y1}, t),
  };
  CGPoint lo = corners[0];
  CGPoint hi = corners[0];
  for (const CGPoint& p : corners) {
    lo = {cg_internal::Lower(lo.x, p.x), cg_internal::Lower(lo.y, p.y)};
    hi = {cg_internal::Upper(hi.x, p.x), cg_internal::Upper(hi.y, p.y)};
  }
  return {lo, {hi.x - lo.x, hi.y - lo.y}};
}

// (1, 0, 0, 1, tx, ty).
constexpr CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) noexcept {
  return {1, 0, 0, 1, tx, ty};
}

// (sx, 0, 0, sy, 0, 0); a zero factor makes it singular.
constexpr CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) noexcept {
  return {sx, 0, 0, sy, 0, 0};
}

// (cos, sin, -sin, cos, 0, 0), counter-clockwise in a y-up space, angle in radians.
// Plain cos and sin with no snapping at multiples of pi/2, so MakeRotation(pi) keeps
// its 1.2e-16 and MakeRotation(0) has c == -0.0, as on the Mac.
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) noexcept {
  const CGFloat s = cg_detail::Sin(angle);
  const CGFloat co = cg_detail::Cos(angle);
  return {co, s, -s, co, 0, 0};
}

// t1 first, then t2 (the matrix product t1 * t2). Not commutative: a translation
// before a scale is scaled, one after it is not.
inline CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) noexcept {
  return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The translation is applied to points before t: Concat(MakeTranslation(tx, ty), t).
inline CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) noexcept {
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

// The scale is applied to points before t: Concat(MakeScale(sx, sy), t).
inline CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) noexcept {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

// The rotation is applied to points before t: Concat(MakeRotation(angle), t).
inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) noexcept {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

// The inverse, or t itself unchanged when t is singular, which callers detect by
// comparing. Singular means the determinant a*d - b*c is exactly 0 once each product
// is rounded, an underflow to 0 included; there is no epsilon. The test is written
// "neither < 0 nor > 0" so a NaN determinant counts as singular too, deliberately.
inline CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) noexcept {
  const CGFloat det = t.a * t.d - t.b * t.c;
  if (!(det < 0 || det > 0)) return t;
  return {t.d / det,
          -t.b / det,
          -t.c / det,
          t.a / det,
          (t.c * t.ty - t.d * t.tx) / det,
          (t.b * t.tx - t.a * t.ty) / det};
}

// The six fields compare with ==: -0.0 matches 0.0 and NaN matches nothing, so a
// transform holding a NaN is never the identity nor equal to anything.
inline bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) noexcept {
  return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}
inline bool CGAffineTransformIsIdentity(CGAffineTransform t) noexcept {
  return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}

// Fields compare with ==: -0.0 matches 0.0, NaN matches nothing.
inline bool CGPointEqualToPoint(CGPoint p1, CGPoint p2) noexcept { return p1.x == p2.x && p1.y == p2.y; }
inline bool CGSizeEqualToSize(CGSize s1, CGSize s2) noexcept {
  return s1.width == s2.width && s1.height == s2.height;
}

#endif  // QUARVELIND_COREGRAPHICS_FRAMEWORK

#include <type_traits>

// The plug-in hands these to the host and reads them back as plain doubles in this
// order, on both branches.
static_assert(sizeof(CGFloat) == 8);
static_assert(sizeof(CGPoint) == 16 && std::is_standard_layout_v<CGPoint>);
static_assert(sizeof(CGSize) == 16 && std::is_standard_layout_v<CGSize>);
static_assert(sizeof(CGRect) == 32 && std::is_standard_layout_v<CGRect>);
static_assert(sizeof(CGAffineTransform) == 48 && std::is_standard_layout_v<CGAffineTransform>);
