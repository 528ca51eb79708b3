// Tests of the CoreGraphics geometry layer. Expected values are the answers Apple's
// framework gives (or exact bit patterns worked out by hand), never the layer's own
// arithmetic run a second time. The tests use only the public CoreGraphics names, so
// the same file can be built against the real framework on a Mac.
#include "geometry/coregraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Checks the geometry layer function by function, mostly with tables whose rows hold a label, the
// input and the wanted result. Most rectangle tables run each row again with x and y exchanged by
// Transposed, so a mistake on one axis shows up without a row of its own. Results are compared
// field by field through ExpectSame, ExpectBits or ExpectClose, which differ in how they treat the
// sign of zero and rounding. SCOPED_TRACE puts the row's label into a failure message. The tests
// share constants and pure helpers but no mutable state, so they can run in any order.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Halving DBL_MAX is exact, so -kHalfMax + DBL_MAX is exactly kHalfMax. That makes the edges of
// CGRectInfinite symmetric around 0 and still finite.
constexpr double kHalfMax = DBL_MAX / 2;  // 8.9884656743115785e307
constexpr double kPi = std::numbers::pi;
// 1 + 2^-30 squared is 1 + 2^-29 + 2^-60; rounded on its own the 2^-60 is lost, which
// a fused multiply-add would keep.
constexpr double kOnePlus30 = 0x1.00000004p+0;  // 1 + 2^-30
// Doubles just above 1 are 2^-52 apart, far coarser than 2^-60, so kOnePlus30 * kOnePlus30 rounds
// to exactly this value. Tests subtract it from that product to get 0.
constexpr double kOnePlus29 = 0x1.00000008p+0;  // 1 + 2^-29

// Indexed in step with Fields(CGRect); the NaN loops also rely on x and width being the even
// indexes.
constexpr const char* kRectFields[] = {"x", "y", "width", "height"};
// Same order as Fields(CGAffineTransform), so index i names the field that WithTransformField
// replaces.
constexpr const char* kTransformFields[] = {"a", "b", "c", "d", "tx", "ty"};

// The short builders fill the structs directly instead of calling CGRectMake and its siblings, so
// a swapped argument in those would not be repeated in the wanted values.
CGRect R(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
CGPoint P(double x, double y) { return {x, y}; }
CGSize S(double w, double h) { return {w, h}; }
CGAffineTransform T(double a, double b, double c, double d, double tx, double ty) {
  return {a, b, c, d, tx, ty};
}

// Exchanges position and size together, which mirrors the rectangle on the diagonal. Applying it
// twice gives the rectangle back.
CGRect Transposed(CGRect r) { return {{r.origin.y, r.origin.x}, {r.size.height, r.size.width}}; }
CGPoint Transposed(CGPoint p) { return {p.y, p.x}; }
CGSize Transposed(CGSize s) { return {s.height, s.width}; }
// A transposed division has to cut along the other axis but from the same end: min x becomes min y
// and max x becomes max y, never a min edge a max edge.
CGRectEdge Transposed(CGRectEdge e) {
  switch (e) {
    case CGRectMinXEdge:
      return CGRectMinYEdge;
    case CGRectMinYEdge:
      return CGRectMinXEdge;
    case CGRectMaxXEdge:
      return CGRectMaxYEdge;
    case CGRectMaxYEdge:
      return CGRectMaxXEdge;
  }
  // A value outside the four enumerators falls through the switch and comes back unchanged.
  return e;
}

std::array<double, 4> Fields(CGRect r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
std::array<double, 6> Fields(CGAffineTransform t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// Returns a copy with one field replaced, i counting x, y, width, height from 0. The index is not
// checked, so callers must keep it below 4.
CGRect WithRectField(CGRect r, std::size_t i, double v) {
  std::array<double, 4> f = Fields(r);
  f[i] = v;
  return R(f[0], f[1], f[2], f[3]);
}
// As WithRectField, with i from 0 to 5. Loops that stop at 4 touch a, b, c and d but not the
// translation.
CGAffineTransform WithTransformField(CGAffineTransform t, std::size_t i, double v) {
  std::array<double, 6> f = Fields(t);
  f[i] = v;
  return T(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Exact: NaN matches NaN, anything else must be ==, so the sign of zero is not
// looked at here; ExpectBits looks at it.
void ExpectSame(double want, double got, const char* field) {
  // NaN is unequal to itself, so EXPECT_EQ would fail even for the right answer. A NaN that turns
  // up where a number is wanted still fails in the other branch.
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << field << " is " << got << ", want NaN";
  } else {
    EXPECT_EQ(want, got) << field;
  }
}
void ExpectBits(double want, double got, const char* field) {
  // The comparison is between integers, which would print unreadably on failure, so the message
  // adds both values as doubles.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(want), std::bit_cast<std::uint64_t>(got))
      << field << " is " << got << ", want " << want << " (sign of zero included)";
}
// "~": within 1e-12 of the expected value, relative.
void ExpectClose(double want, double got, const char* field) {
  // The tolerance scales with want and is 0 when want is 0, so this check suits nonzero
  // expectations; it would demand an exact 0 otherwise.
  EXPECT_NEAR(want, got, 1e-12 * std::fabs(want)) << field;
}

void ExpectRect(CGRect want, CGRect got) {
  // EXPECT macros carry on after a failure, so one run reports each wrong field rather than just
  // the first.
  for (std::size_t i = 0; i < 4; ++i) ExpectSame(Fields(want)[i], Fields(got)[i], kRectFields[i]);
}
void ExpectRectClose(CGRect want, CGRect got) {
  for (std::size_t i = 0; i < 4; ++i) ExpectClose(Fields(want)[i], Fields(got)[i], kRectFields[i]);
}
void ExpectTransform(CGAffineTransform want, CGAffineTransform got) {
  for (std::size_t i = 0; i < 6; ++i) ExpectSame(Fields(want)[i], Fields(got)[i], kTransformFields[i]);
}
void ExpectTransformBits(CGAffineTransform want, CGAffineTransform got) {
  for (std::size_t i = 0; i < 6; ++i) ExpectBits(Fields(want)[i], Fields(got)[i], kTransformFields[i]);
}
void ExpectPoint(CGPoint want, CGPoint got) {
  ExpectSame(want.x, got.x, "x");
  ExpectSame(want.y, got.y, "y");
}

std::string TransposedLabel(const char* label) { return std::string(label) + " (x and y transposed)"; }

// ---------------------------------------------------------------------------
// Constants, constructors, layout

TEST(CGGeometryConstants, FieldValues) {
  EXPECT_EQ(0.0, CGPointZero.x);
  EXPECT_EQ(0.0, CGPointZero.y);
  EXPECT_EQ(0.0, CGSizeZero.width);
  EXPECT_EQ(0.0, CGSizeZero.height);
  ExpectRect(R(0, 0, 0, 0), CGRectZero);
  // Compared by bits so that the identity's zeros must be positive ones; ExpectTransform would
  // accept -0.0.
  ExpectTransformBits(T(1, 0, 0, 1, 0, 0), CGAffineTransformIdentity);

  // Null is +inf, not NaN or DBL_MAX.
  ExpectRect(R(kInf, kInf, 0, 0), CGRectNull);

  // Infinite is all finite fields, not (0, 0, inf, inf) and not FLT_MAX.
  ExpectRect(
      R(-8.9884656743115785e307, -8.9884656743115785e307, 1.7976931348623157e308, 1.7976931348623157e308),
      CGRectInfinite);
  // Ties the literals above to kHalfMax and DBL_MAX, which the later tests use in their tables.
  EXPECT_EQ(-kHalfMax, CGRectInfinite.origin.x);
  EXPECT_EQ(DBL_MAX, CGRectInfinite.size.width);
  // The max edge is -kHalfMax + DBL_MAX = kHalfMax. It stays finite, so it can be compared and
  // subtracted without producing inf or NaN.
  EXPECT_EQ(kHalfMax, CGRectGetMaxX(CGRectInfinite));
  EXPECT_EQ(kHalfMax, CGRectGetMaxY(CGRectInfinite));
  // Half of DBL_MAX added to -kHalfMax cancels exactly, so the middle is 0 and not a rounding
  // residue.
  EXPECT_EQ(0.0, CGRectGetMidX(CGRectInfinite));
  EXPECT_EQ(0.0, CGRectGetMidY(CGRectInfinite));

  // The numbers matter as well as the names: other tests cast raw 32-bit integers to CGRectEdge.
  EXPECT_EQ(0u, static_cast<std::uint32_t>(CGRectMinXEdge));
  EXPECT_EQ(1u, static_cast<std::uint32_t>(CGRectMinYEdge));
  EXPECT_EQ(2u, static_cast<std::uint32_t>(CGRectMaxXEdge));
  EXPECT_EQ(3u, static_cast<std::uint32_t>(CGRectMaxYEdge));
}

TEST(CGGeometryConstants, LayoutIsPlainDoublesInOrder) {
  // These are checked when the file compiles. A point is two 8-byte doubles, which puts size at
  // 16; four doubles come before tx, which puts it at 32 and ty at 40.
  static_assert(offsetof(CGRect, origin) == 0 && offsetof(CGRect, size) == 16);
  static_assert(offsetof(CGSize, height) == 8);
  static_assert(offsetof(CGAffineTransform, tx) == 32 && offsetof(CGAffineTransform, ty) == 40);
  static_assert(sizeof(CGRectEdge) == 4);
}

TEST(CGGeometryConstructors, ArgumentOrder) {
  // Each argument is a different number, so any two that change places give a mismatch.
  ExpectRect(R(1, 2, 3, 4), CGRectMake(1, 2, 3, 4));
  ExpectPoint(P(1, 2), CGPointMake(1, 2));
  const CGSize s = CGSizeMake(3, 4);
  EXPECT_EQ(3.0, s.width);
  EXPECT_EQ(4.0, s.height);
  ExpectTransform(T(1, 2, 3, 4, 5, 6), CGAffineTransformMake(1, 2, 3, 4, 5, 6));
}

// ---------------------------------------------------------------------------
// Standardization and accessors

TEST(CGRectStandardize, Table) {
  struct Case {
    const char* label;
    CGRect in, want;
  };
  // A negative size moves the origin to the other edge: (10, 20, -30, -50) becomes x = 10 - 30 =
  // -20 and y = 20 - 50 = -30 with sizes 30 and 50. In the last row the NaN width stays and x is
  // left at 1, while the height is still folded: y = 2 - 4 = -2.
  const Case cases[] = {
      {"both sizes negative", R(10, 20, -30, -50), R(-20, -30, 30, 50)},
      {"only width negative", R(10, 20, -30, 50), R(-20, 20, 30, 50)},
      {"already standard", R(1, 2, 3, 4), R(1, 2, 3, 4)},
      {"null with a finite y becomes canonical", R(kInf, 2, 10, 20), R(kInf, kInf, 0, 0)},
      {"-inf origin is an ordinary coordinate", R(-kInf, 2, 10, 20), R(-kInf, 2, 10, 20)},
      {"infinite", CGRectInfinite, CGRectInfinite},
      {"NaN width is not negative", R(1, 2, kNaN, -4), R(1, -2, kNaN, 4)},
  };
  // The inner block ends the first trace before the transposed one is set, so a failure message
  // carries one label, not both.
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      ExpectRect(c.want, CGRectStandardize(c.in));
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    ExpectRect(Transposed(c.want), CGRectStandardize(Transposed(c.in)));
  }

  // -0.0 is not negative: nothing moves and the size keeps its sign bit.
  const CGRect z = CGRectStandardize(R(1, 2, -0.0, -0.0));
  ExpectBits(1, z.origin.x, "x");
  ExpectBits(2, z.origin.y, "y");
  ExpectBits(-0.0, z.size.width, "width");
  ExpectBits(-0.0, z.size.height, "height");
}

TEST(CGRectAccessors, Table) {
  struct Case {
    const char* label;
    CGRect r;
    double min_x, mid_x, max_x, min_y, mid_y, max_y;
  };
  // For (11, 22, -10, -20) the x edges are 11 - 10 = 1 and 11 with the middle at 1 + 5 = 6. The
  // null row gives +inf for all six measures although its y and sizes are finite: null is decided
  // before any edge is calculated.
  const Case cases[] = {
      {"negative sizes", R(11, 22, -10, -20), 1, 6, 11, 2, 12, 22},
      {"negative sizes, negative edges", R(10, 20, -30, -50), -20, -5, 10, -30, -5, 20},
      {"positive sizes", R(1, 2, 3, 4), 1, 2.5, 4, 2, 4, 6},
      // (0.1 + -0.7) + 0.7 is 0.09999999999999998: the max edge is the stored x, not
      // the standardized rectangle's x + width.
      {"max of a negative width is the stored x", R(0.1, 0.3, -0.7, -3.3), -0.6, -0.24999999999999997, 0.1,
       -3.0, -1.3499999999999999, 0.3},
      {"zero", CGRectZero, 0, 0, 0, 0, 0, 0},
      {"null", R(kInf, 2, 10, 20), kInf, kInf, kInf, kInf, kInf, kInf},
      {"infinite", CGRectInfinite, -kHalfMax, 0, kHalfMax, -kHalfMax, 0, kHalfMax},
  };
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      ExpectSame(c.min_x, CGRectGetMinX(c.r), "MinX");
      ExpectSame(c.mid_x, CGRectGetMidX(c.r), "MidX");
      ExpectSame(c.max_x, CGRectGetMaxX(c.r), "MaxX");
      ExpectSame(c.min_y, CGRectGetMinY(c.r), "MinY");
      ExpectSame(c.mid_y, CGRectGetMidY(c.r), "MidY");
      ExpectSame(c.max_y, CGRectGetMaxY(c.r), "MaxY");
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    // The rectangle is transposed but the row is not, so the wanted y values are now read through
    // the X accessors and the other way round.
    const CGRect t = Transposed(c.r);
    ExpectSame(c.min_y, CGRectGetMinX(t), "MinX");
    ExpectSame(c.mid_y, CGRectGetMidX(t), "MidX");
    ExpectSame(c.max_y, CGRectGetMaxX(t), "MaxX");
    ExpectSame(c.min_x, CGRectGetMinY(t), "MinY");
    ExpectSame(c.mid_x, CGRectGetMidY(t), "MidY");
    ExpectSame(c.max_x, CGRectGetMaxY(t), "MaxY");
  }
}

// -0 + +0 is +0, and -0 + -0 is -0: the edges keep the sign IEEE addition gives. (clang 14
// at -O2 once folded MaxX into a form that gave -0 for the first.)
TEST(CGRectAccessors, SignedZeroEdges) {
  const CGRect plus = R(-0.0, -0.0, 0.0, 0.0);
  const CGRect minus = R(-0.0, -0.0, -0.0, -0.0);
  // All these results compare equal to 0, so ExpectBits is needed to see a difference. With +0
  // sizes the min edge is the stored -0 while the middle and max are sums with +0, hence +0; with
  // -0 sizes all three stay -0.
  for (const auto& [r, min, mid, max] : {std::tuple{plus, -0.0, 0.0, 0.0}, std::tuple{minus, -0.0, -0.0, -0.0}}) {
    // A printed comparison with 0 could not tell the two rows apart, so the label comes from the
    // sign bit of the width.
    SCOPED_TRACE(std::signbit(r.size.width) ? "-0 size" : "+0 size");
    ExpectBits(min, CGRectGetMinX(r), "MinX");
    ExpectBits(mid, CGRectGetMidX(r), "MidX");
    ExpectBits(max, CGRectGetMaxX(r), "MaxX");
    ExpectBits(min, CGRectGetMinY(r), "MinY");
    ExpectBits(mid, CGRectGetMidY(r), "MidY");
    ExpectBits(max, CGRectGetMaxY(r), "MaxY");
  }
}

TEST(CGRectAccessors, NaNStaysOnItsAxis) {
  // (1, 2, 3, 4): x edges 1, 2.5, 4; y edges 2, 4, 6.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i]);
    const CGRect r = WithRectField(R(1, 2, 3, 4), i, kNaN);
    // Indexes 0 and 2 are x and width, 1 and 3 are y and height; indexes below 2 belong to the
    // origin.
    const bool on_x = i == 0 || i == 2;
    const bool in_origin = i < 2;
    // A NaN size is not below 0, so the min edge remains the stored origin: with a NaN width, MinX
    // is still 1. The middle and max edge use the size and are lost.
    const double min_x = on_x && in_origin ? kNaN : 1, min_y = !on_x && in_origin ? kNaN : 2;
    ExpectSame(min_x, CGRectGetMinX(r), "MinX");
    ExpectSame(on_x ? kNaN : 2.5, CGRectGetMidX(r), "MidX");
    ExpectSame(on_x ? kNaN : 4, CGRectGetMaxX(r), "MaxX");
    ExpectSame(min_y, CGRectGetMinY(r), "MinY");
    ExpectSame(on_x ? 4 : kNaN, CGRectGetMidY(r), "MidY");
    ExpectSame(on_x ? 6 : kNaN, CGRectGetMaxY(r), "MaxY");
  }
}

// ---------------------------------------------------------------------------
// Predicates

TEST(CGRectPredicates, NullEmptyInfinite) {
  struct Case {
    const char* label;
    CGRect r;
    bool is_null, is_empty, is_infinite;
  };
  // Null needs +inf in x or y; -inf does not count. Empty means a zero size, of either sign, on at
  // least one axis, or null. Infinite is an exact match of the constant: changing a width or x by
  // one representable step is enough to lose it, and infinite sizes do not qualify.
  const Case cases[] = {
      {"+inf x with a size", R(kInf, 2, 10, 20), true, true, false},
      {"-inf x", R(-kInf, 2, 10, 20), false, false, false},
      {"zero width", R(0, 0, 0, 5), false, true, false},
      {"-0.0 width", R(0, 0, -0.0, 5), false, true, false},
      {"negative non-zero size", R(0, 0, -3, -4), false, false, false},
      {"zero", CGRectZero, false, true, false},
      {"null", CGRectNull, true, true, false},
      {"infinite", CGRectInfinite, false, false, true},
      {"infinite sizes are not CGRectInfinite", R(0, 0, kInf, kInf), false, false, false},
      {"one ulp narrower than infinite", R(-kHalfMax, -kHalfMax, std::nextafter(DBL_MAX, 0.0), DBL_MAX),
       false, false, false},
      {"infinite moved by one ulp", R(std::nextafter(-kHalfMax, 0.0), -kHalfMax, DBL_MAX, DBL_MAX), false,
       false, false},
  };
  // Here both orientations share one loop body, which picks the original or the transposed
  // rectangle and labels it accordingly.
  for (const Case& c : cases) {
    for (const bool transpose : {false, true}) {
      SCOPED_TRACE(transpose ? TransposedLabel(c.label) : std::string(c.label));
      const CGRect r = transpose ? Transposed(c.r) : c.r;
      EXPECT_EQ(c.is_null, CGRectIsNull(r));
      EXPECT_EQ(c.is_empty, CGRectIsEmpty(r));
      EXPECT_EQ(c.is_infinite, CGRectIsInfinite(r));
    }
  }

  // NaN is not +inf, so not null; it is empty on purpose, and never infinite.
  for (const CGRect base : {R(1, 2, 3, 4), CGRectInfinite}) {
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string("NaN ") + kRectFields[i]);
      const CGRect r = WithRectField(base, i, kNaN);
      EXPECT_FALSE(CGRectIsNull(r));
      EXPECT_TRUE(CGRectIsEmpty(r));
      EXPECT_FALSE(CGRectIsInfinite(r));
    }
  }
}

TEST(CGRectEqualToRect, Table) {
  struct Case {
    const char* label;
    CGRect a, b;
    bool equal;
  };
  // Equality is between standardized forms: (10, 20, -30, -50) covers the same area as (-20, -30,
  // 30, 50). (0, 0, -10, -10) stands for (-10, -10, 10, 10), so it differs from (0, 0, 10, 10).
  // Null rectangles match each other whichever coordinate is +inf and whatever the rest holds.
  const Case cases[] = {
      {"same rectangle written two ways", R(10, 20, -30, -50), R(-20, -30, 30, 50), true},
      {"any two null rectangles", R(kInf, 1, 2, 3), R(1, kInf, 2, 3), true},
      {"null is not an empty rectangle", R(10, 20, 0, 0), CGRectNull, false},
      {"null is not zero", CGRectNull, CGRectZero, false},
      {"-0.0 equals 0.0", R(0, -0.0, 3, -0.0), R(-0.0, 0, 3, 0), true},
      {"heights differ", R(1, 2, 3, 4), R(1, 2, 3, 5), false},
      {"mirror image is another rectangle", R(0, 0, 10, 10), R(0, 0, -10, -10), false},
      {"-inf origin compares as a number", R(-kInf, 0, 1, 1), R(-kInf, 0, 1, 1), true},
      {"infinite", CGRectInfinite, CGRectInfinite, true},
  };
  for (const Case& c : cases) {
    for (const bool transpose : {false, true}) {
      const CGRect a = transpose ? Transposed(c.a) : c.a;
      const CGRect b = transpose ? Transposed(c.b) : c.b;
      const std::string label = transpose ? TransposedLabel(c.label) : std::string(c.label);
      SCOPED_TRACE(label);
      EXPECT_EQ(c.equal, CGRectEqualToRect(a, b));
      // This trace adds to the row's label instead of replacing it, so a failure in the second
      // call shows both.
      SCOPED_TRACE("operands swapped");
      EXPECT_EQ(c.equal, CGRectEqualToRect(b, a));
    }
  }

  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i] + " equals nothing, not even itself");
    // No field of this rectangle is +inf, so the rule that null rectangles are equal does not
    // apply and the NaN decides.
    const CGRect r = WithRectField(R(1, 2, 3, 4), i, kNaN);
    EXPECT_FALSE(CGRectEqualToRect(r, r));
  }
}

// ---------------------------------------------------------------------------
// Containment and intersection tests

TEST(CGRectContainsPoint, Table) {
  struct Case {
    const char* label;
    CGRect r;
    CGPoint p;
    bool inside;
  };
  // Min edges belong to the rectangle and max edges do not, after standardizing: (10, 10, -10,
  // -10) holds (0, 0) but not (10, 5). A zero width leaves no room, as 0 <= x < 0 has no solution.
  // The same rule keeps CGRectInfinite from holding a point on its finite max edge.
  const Case cases[] = {
      {"min corner is inside", R(0, 0, 10, 10), P(0, 0), true},
      {"middle", R(0, 0, 10, 10), P(5, 5), true},
      {"max corner is outside", R(0, 0, 10, 10), P(10, 10), false},
      {"negative size: min corner", R(10, 10, -10, -10), P(0, 0), true},
      {"negative size: stored x is the max edge", R(10, 10, -10, -10), P(10, 5), false},
      {"zero holds not even the origin", CGRectZero, P(0, 0), false},
      {"zero-width rectangle on its own line", R(0, 0, 0, 10), P(0, 5), false},
      {"null", CGRectNull, P(kInf, kInf), false},
      {"null with finite y", R(kInf, 0, 10, 10), P(kInf, 5), false},
      {"infinite holds the origin", CGRectInfinite, P(0, 0), true},
      {"infinite holds its min corner", CGRectInfinite, P(-kHalfMax, -kHalfMax), true},
      {"infinite stops before its max edge", CGRectInfinite, P(kHalfMax, 0), false},
      {"NaN point x", R(0, 0, 10, 10), P(kNaN, 5), false},
  };
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(c.inside, CGRectContainsPoint(c.r, c.p));
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    EXPECT_EQ(c.inside, CGRectContainsPoint(Transposed(c.r), Transposed(c.p)));
  }

  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i] + " holds nothing");
    // (5, 5) lies well inside the undamaged rectangle, so the NaN is what turns the answer to
    // false.
    EXPECT_FALSE(CGRectContainsPoint(WithRectField(R(0, 0, 10, 10), i, kNaN), P(5, 5)));
  }
}

TEST(CGRectContainsPoint, EachEdgeFromBothSides) {
  // x runs 2 ... 6, y runs 3 ... 8, whichever way the sizes point.
  for (const CGRect r : {R(2, 3, 4, 5), R(6, 8, -4, -5)}) {
    // nextafter moves one representable double toward its second argument, so these infinities
    // merely give the direction.
    const double below = -kInf, above = kInf;
    struct Probe {
      const char* label;
      CGPoint p;
      bool inside;
    };
    // The probes sit on an edge or a single double beside it. That separates <= from < on all four
    // sides, which points at comfortable distances would not do.
    const Probe probes[] = {
        {"on min x", P(2, 5), true},
        {"just left of min x", P(std::nextafter(2.0, below), 5), false},
        {"just left of max x", P(std::nextafter(6.0, below), 5), true},
        {"on max x", P(6, 5), false},
        {"on min y", P(4, 3), true},
        {"just below min y", P(4, std::nextafter(3.0, below)), false},
        {"just below max y", P(4, std::nextafter(8.0, below)), true},
        {"on max y", P(4, 8), false},
        {"just past max y", P(4, std::nextafter(8.0, above)), false},
    };
    for (const Probe& probe : probes) {
      SCOPED_TRACE(std::string(probe.label) + (r.size.width < 0 ? " (negative size)" : ""));
      EXPECT_EQ(probe.inside, CGRectContainsPoint(r, probe.p));
    }
  }
}

TEST(CGRectContainsRect, Table) {
  struct Case {
    const char* label;
    CGRect outer, inner;
    bool contains;
  };
  // The rows agree with one rule: outer contains inner when their union equals outer. An empty
  // rectangle at (10, 10) does not enlarge a box that ends there, but one at y = 10.5 stretches
  // its height to 10.5. A null inner leaves the union as outer, so it is contained even in
  // CGRectZero.
  const Case cases[] = {
      {"overlapping, not inside", R(0, 0, 10, 10), R(5, 5, 10, 10), false},
      {"null is in anything", CGRectZero, CGRectNull, true},
      {"null holds nothing but null", CGRectNull, CGRectZero, false},
      {"null in null", CGRectNull, R(kInf, 0, 1, 1), true},
      {"strictly inside", R(0, 0, 10, 10), R(2, 2, 3, 3), true},
      {"larger is not inside smaller", R(2, 2, 3, 3), R(0, 0, 10, 10), false},
      {"itself", R(0, 0, 10, 10), R(0, 0, 10, 10), true},
      {"its own mirror image", R(0, 0, 10, 10), R(10, 10, -10, -10), true},
      {"empty rectangle on the max corner", R(0, 0, 10, 10), R(10, 10, 0, 0), true},
      {"empty rectangle past the max edge", R(0, 0, 10, 10), R(5, 10.5, 0, 0), false},
      {"infinite holds a rectangle", CGRectInfinite, R(1, 2, 3, 4), true},
      {"a rectangle does not hold infinite", R(1, 2, 3, 4), CGRectInfinite, false},
      // The union's width is (0.1 + 0.2) - 0.1 = 0.20000000000000004, not 0.2.
      {"self-containment lost to rounding", R(0.1, 0, 0.2, 1), R(0.1, 0, 0.2, 1), false},
  };
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(c.contains, CGRectContainsRect(c.outer, c.inner));
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    EXPECT_EQ(c.contains, CGRectContainsRect(Transposed(c.outer), Transposed(c.inner)));
  }

  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i]);
    EXPECT_FALSE(CGRectContainsRect(R(0, 0, 10, 10), WithRectField(R(1, 1, 2, 2), i, kNaN)));
    EXPECT_FALSE(CGRectContainsRect(WithRectField(R(0, 0, 10, 10), i, kNaN), R(1, 1, 2, 2)));
    // Null is in any rectangle that equals itself; a NaN in outer breaks that equality, so even
    // null is refused.
    EXPECT_FALSE(CGRectContainsRect(WithRectField(R(0, 0, 10, 10), i, kNaN), CGRectNull));
  }
}

TEST(CGRectIntersectsRect, Table) {
  struct Case {
    const char* label;
    CGRect a, b;
    bool intersects;
  };
  // Sharing a max edge or corner is no intersection, while equal min edges count even at zero
  // size. So CGRectZero meets a box starting at the origin and meets itself, but (10, 10, 0, 0)
  // does not meet the box that ends at 10. For side-by-side boxes the equal y starts do not help,
  // as the x ranges merely touch.
  const Case cases[] = {
      {"overlap", R(10, 10, -10, -10), R(5, 5, 10, 10), true},
      {"shared edge only", R(10, 10, -10, -10), R(10, 0, 10, 10), false},
      {"shared corner only", R(0, 0, 10, 10), R(10, 10, 5, 5), false},
      {"overlap by one ulp", R(0, 0, 10, 10), R(std::nextafter(10.0, 0.0), 0, 5, 5), true},
      {"zero size inside", R(10, 10, -10, -10), R(5, 5, 0, 0), true},
      {"zero size on the min corner", R(10, 10, -10, -10), CGRectZero, true},
      {"zero size on the min edge", R(0, 0, 10, 10), R(0, 5, 0, 0), true},
      {"zero size on the max corner", R(0, 0, 10, 10), R(10, 10, 0, 0), false},
      {"zero with zero", CGRectZero, CGRectZero, true},
      // Their intersection is the zero-height rectangle (0, 5, 10, 0), not null.
      {"touching halves", R(0, 0, 10, 5), R(0, 5, 10, 5), false},
      {"apart", R(0, 0, 1, 1), R(5, 5, 1, 1), false},
      {"null with null", CGRectNull, CGRectNull, false},
      {"null with a rectangle around its finite y", R(kInf, 0, 10, 10), R(0, 0, 10, 10), false},
      {"infinite with a rectangle", CGRectInfinite, R(1, 2, 3, 4), true},
      {"infinite with itself", CGRectInfinite, CGRectInfinite, true},
  };
  for (const Case& c : cases) {
    for (const bool transpose : {false, true}) {
      const CGRect a = transpose ? Transposed(c.a) : c.a;
      const CGRect b = transpose ? Transposed(c.b) : c.b;
      SCOPED_TRACE(transpose ? TransposedLabel(c.label) : std::string(c.label));
      EXPECT_EQ(c.intersects, CGRectIntersectsRect(a, b));
      SCOPED_TRACE("operands swapped");
      EXPECT_EQ(c.intersects, CGRectIntersectsRect(b, a));
    }
  }

  // Equal starts would pass whatever the sizes, so the NaN has to be caught up front.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i]);
    const CGRect r = WithRectField(R(0, 0, 10, 10), i, kNaN);
    // Both operands start at (0, 0) except in the field set to NaN, so for a NaN size the starts
    // are equal and the sizes must be looked at as well.
    EXPECT_FALSE(CGRectIntersectsRect(r, R(0, 0, 10, 10)));
    EXPECT_FALSE(CGRectIntersectsRect(R(0, 0, 10, 10), r));
  }
}

// ---------------------------------------------------------------------------
// Set operations

TEST(CGRectIntersection, Table) {
  struct Case {
    const char* label;
    CGRect a, b, want;
  };
  // In the first row the second operand spans x 10 ... 15 and y 20 ... 25, so the overlap runs
  // from 11.25 to 15 and from 22.25 to 25: sizes 3.75 and 2.75. Ranges that touch give a zero
  // size, and a gap of one double gives null. This is wider than CGRectIntersectsRect, which
  // answers false for the touching halves.
  const Case cases[] = {
      {"overlap with a negative height", R(11.25, 22.25, 33.25, 44.25), R(10, 25, 5, -5),
       R(11.25, 22.25, 3.75, 2.75)},
      {"far apart", R(11.25, 22.25, 33.25, 44.25), R(1000, 2000, 1, 1), CGRectNull},
      {"touching halves give a line, not null", R(0, 0, 10, 5), R(0, 5, 10, 5), R(0, 5, 10, 0)},
      {"shared corner gives a point", R(0, 0, 10, 10), R(10, 10, 5, 5), R(10, 10, 0, 0)},
      {"one ulp apart", R(0, 0, 10, 10), R(std::nextafter(10.0, 20.0), 0, 5, 5), CGRectNull},
      {"nested", R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5)},
      {"mirror images", R(10, 10, -10, -10), R(0, 0, 10, 10), R(0, 0, 10, 10)},
      {"zero size inside", R(0, 0, 10, 10), R(5, 5, 0, 0), R(5, 5, 0, 0)},
      {"null with a rectangle", CGRectNull, R(0, 0, 10, 10), CGRectNull},
      {"infinite with a rectangle", CGRectInfinite, R(1, 2, 3, 4), R(1, 2, 3, 4)},
      {"infinite with itself", CGRectInfinite, CGRectInfinite, CGRectInfinite},
  };
  for (const Case& c : cases) {
    for (const bool transpose : {false, true}) {
      const CGRect a = transpose ? Transposed(c.a) : c.a;
      const CGRect b = transpose ? Transposed(c.b) : c.b;
      const CGRect want = transpose ? Transposed(c.want) : c.want;
      SCOPED_TRACE(transpose ? TransposedLabel(c.label) : std::string(c.label));
      ExpectRect(want, CGRectIntersection(a, b));
      SCOPED_TRACE("operands swapped");
      ExpectRect(want, CGRectIntersection(b, a));
    }
  }

  // Here y is the infinite coordinate and x is an ordinary 0, so null has to be recognized from y
  // alone.
  EXPECT_TRUE(CGRectIsNull(CGRectIntersection(R(0, kInf, 1, 1), R(0, 0, 10, 10))));
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i]);
    const CGRect r = WithRectField(R(1, 2, 3, 4), i, kNaN);
    // A NaN on either axis makes the whole result null, in contrast to CGRectUnion, which keeps
    // the undamaged axis.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(r, R(0, 0, 10, 10))));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(R(0, 0, 10, 10), r)));
  }
}

TEST(CGRectUnion, Table) {
  struct Case {
    const char* label;
    CGRect a, b, want;
  };
  // The first row spans x 10 ... 44.5 and y 20 ... 66.5, hence sizes 34.5 and 46.5. An empty
  // rectangle still counts as a position: CGRectZero pulls (50, 50, 10, 10) to the origin and the
  // size grows to 60. Null has no position, so the other operand comes back with even its negative
  // sizes kept.
  const Case cases[] = {
      {"overlap with a negative height", R(11.25, 22.25, 33.25, 44.25), R(10, 25, 5, -5),
       R(10, 20, 34.5, 46.5)},
      {"null leaves the other", R(0, 0, 10, 10), CGRectNull, R(0, 0, 10, 10)},
      {"null leaves the other as stored", R(10, 20, -30, -50), CGRectNull, R(10, 20, -30, -50)},
      {"null form with a finite y", R(kInf, 2, 10, 20), R(1, 2, 3, 4), R(1, 2, 3, 4)},
      {"zero pulls the box to the origin", R(50, 50, 10, 10), CGRectZero, R(0, 0, 60, 60)},
      {"two empty rectangles", CGRectZero, R(15, 20, 0, 0), R(0, 0, 15, 20)},
      {"apart", R(0, 0, 1, 1), R(5, 5, 1, 1), R(0, 0, 6, 6)},
      {"mirrored operand", R(10, 10, -10, -10), R(20, 20, 1, 1), R(0, 0, 21, 21)},
      {"infinite with a rectangle inside", CGRectInfinite, R(1, 2, 3, 4), CGRectInfinite},
  };
  for (const Case& c : cases) {
    for (const bool transpose : {false, true}) {
      const CGRect a = transpose ? Transposed(c.a) : c.a;
      const CGRect b = transpose ? Transposed(c.b) : c.b;
      const CGRect want = transpose ? Transposed(c.want) : c.want;
      SCOPED_TRACE(transpose ? TransposedLabel(c.label) : std::string(c.label));
      ExpectRect(want, CGRectUnion(a, b));
      SCOPED_TRACE("operands swapped");
      ExpectRect(want, CGRectUnion(b, a));
    }
  }

  // The operands write null in two ways, and the test asks for a null result without fixing its
  // remaining fields.
  EXPECT_TRUE(CGRectIsNull(CGRectUnion(CGRectNull, R(kInf, 0, 1, 1))));
  // A NaN spoils its own axis and leaves the other alone, from either operand.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kRectFields[i]);
    // On its undamaged axis this rectangle lies within 0 ... 10, so want keeps the other operand's
    // 0 and 10 there. A y range of 2 ... 6, for example, adds nothing to 0 ... 10.
    const CGRect r = WithRectField(R(1, 2, 3, 4), i, kNaN);
    // A NaN width leaves the min edge at x, so only the size is lost.
    const CGRect want = i == 0   ? R(kNaN, 0, kNaN, 10)
                        : i == 1 ? R(0, kNaN, 10, kNaN)
                        : i == 2 ? R(0, 0, kNaN, 10)
                                 : R(0, 0, 10, kNaN);
    ExpectRect(want, CGRectUnion(r, R(0, 0, 10, 10)));
    ExpectRect(want, CGRectUnion(R(0, 0, 10, 10), r));
  }
}

// Plays the functions off against each other over all ordered pairs of a pool, each rectangle with
// itself included. It covers combinations the tables do not list, such as an empty rectangle with
// CGRectInfinite.
TEST(CGRectSetOperations, UnionHoldsBothAndIntersectionLiesInBoth) {
  // Quarter-unit coordinates keep every sum exact, so containment is decided by the
  // rules and not by rounding.
  const CGRect pool[] = {
      R(0, 0, 10, 10),  R(5, 5, 10, 10), R(10, 10, -10, -10), R(2.5, -3.25, 4, 0),
      R(10, 0, 10, 10), R(0, 5, 10, 5),  R(-7.5, 2, 3, -6),   R(100, 100, 1, 1),
      CGRectZero,       R(5, 5, 0, 0),   CGRectNull,          CGRectInfinite,
  };
  for (std::size_t i = 0; i < std::size(pool); ++i) {
    for (std::size_t j = 0; j < std::size(pool); ++j) {
      SCOPED_TRACE("pool[" + std::to_string(i) + "] with pool[" + std::to_string(j) + "]");
      const CGRect a = pool[i], b = pool[j];
      const CGRect u = CGRectUnion(a, b);
      EXPECT_TRUE(CGRectContainsRect(u, a));
      EXPECT_TRUE(CGRectContainsRect(u, b));
      // Compared with CGRectEqualToRect because a union with null returns the other operand as
      // stored, which may have negative sizes; what matters is that both orders cover the same
      // area.
      EXPECT_TRUE(CGRectEqualToRect(u, CGRectUnion(b, a)));

      const CGRect n = CGRectIntersection(a, b);
      if (!CGRectIsNull(n)) {
        EXPECT_TRUE(CGRectContainsRect(a, n));
        EXPECT_TRUE(CGRectContainsRect(b, n));
      }
      EXPECT_TRUE(CGRectEqualToRect(n, CGRectIntersection(b, a)));
      EXPECT_EQ(CGRectIntersectsRect(a, b), CGRectIntersectsRect(b, a));
      // The implication holds in one direction: touching halves have a zero-height intersection
      // that is not null, and yet CGRectIntersectsRect is false for them.
      if (CGRectIntersectsRect(a, b)) {
        EXPECT_FALSE(CGRectIsNull(n));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Rectangles derived from one rectangle

TEST(CGRectInset, Table) {
  struct Case {
    const char* label;
    CGRect r;
    double dx, dy;
    CGRect want;
  };
  // An inset moves the origin by the amount and takes twice the amount off the size: in the first
  // row x = 11.25 + 1 and width = 33.25 - 2 = 31.25, and a dy of -2 adds 4 to the height. A size
  // of exactly 0 is kept, as 10 - 2 * 5; below it, as 10 - 2 * 6 = -2, the result is null. A NaN
  // inset gives null as well.
  const Case cases[] = {
      {"shrink x, grow y", R(11.25, 22.25, 33.25, 44.25), 1, -2, R(12.25, 20.25, 31.25, 48.25)},
      {"too far on both axes", R(0, 0, 10, 10), 6, 6, CGRectNull},
      {"too far on one axis", R(0, 0, 10, 10), 6, 0, CGRectNull},
      {"down to zero width is kept", R(0, 0, 10, 10), 5, 0, R(5, 0, 0, 10)},
      {"negative inset grows", R(0, 0, 10, 10), -1, -2, R(-1, -2, 12, 14)},
      {"standardized first", R(10, 10, -10, -10), 1, 1, R(1, 1, 8, 8)},
      {"empty grows outward", R(5, 5, 0, 0), -1, -1, R(4, 4, 2, 2)},
      {"empty cannot shrink", R(5, 5, 0, 0), 0.5, 0, CGRectNull},
      {"null comes back as stored", R(kInf, 2, 10, 20), 1, 1, R(kInf, 2, 10, 20)},
      {"infinite absorbs a small inset", CGRectInfinite, 1, 1, CGRectInfinite},
      {"NaN inset", R(0, 0, 10, 10), kNaN, 0, CGRectNull},
  };
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      ExpectRect(c.want, CGRectInset(c.r, c.dx, c.dy));
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    // The amounts change places together with the axes, otherwise the transposed rectangle would
    // be inset by the wrong one.
    ExpectRect(Transposed(c.want), CGRectInset(Transposed(c.r), c.dy, c.dx));
  }
}

TEST(CGRectOffset, Table) {
  struct Case {
    const char* label;
    CGRect r;
    double dx, dy;
    CGRect want;
  };
  // The sizes are folded as well as moved: (10, 20, -30, -50) becomes (-20, -30, 30, 50) and then
  // shifts by 1 to (-19, -29). At the magnitude of CGRectInfinite neighbouring doubles lie so far
  // apart that adding 1 rounds back to the same value.
  const Case cases[] = {
      {"move", R(11.25, 22.25, 33.25, 44.25), 3, -4, R(14.25, 18.25, 33.25, 44.25)},
      {"result is standardized", R(10, 20, -30, -50), 1, 1, R(-19, -29, 30, 50)},
      {"empty moves too", CGRectZero, 3, 4, R(3, 4, 0, 0)},
      {"null comes back as stored", R(kInf, 2, 10, 20), 1, 1, R(kInf, 2, 10, 20)},
      {"infinite absorbs a small move", CGRectInfinite, 1, 1, CGRectInfinite},
      {"NaN offset reaches only its coordinate", R(1, 2, 3, 4), kNaN, 0, R(kNaN, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      ExpectRect(c.want, CGRectOffset(c.r, c.dx, c.dy));
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    // dx and dy are exchanged too, so each offset stays with the coordinate it was written for.
    ExpectRect(Transposed(c.want), CGRectOffset(Transposed(c.r), c.dy, c.dx));
  }
}

TEST(CGRectIntegral, Table) {
  struct Case {
    const char* label;
    CGRect r, want;
  };
  // The min edges are rounded down and the max edges up, and the size is their difference. For the
  // tenths row x runs 1.2 ... 4.5, giving 1 ... 5 and width 4; rounding the width 3.3 by itself
  // would give the same 4, but y runs 2.7 ... 7.3, giving 2 ... 8 and height 6, not 5. An empty
  // rectangle at 1.5 therefore grows to 1 ... 2.
  const Case cases[] = {
      {"quarter units", R(11.25, 22.25, 33.25, 44.25), R(11, 22, 34, 45)},
      {"tenths", R(1.2, 2.7, 3.3, 4.6), R(1, 2, 4, 6)},
      {"standardized first", R(44.5, 66.5, -33.25, -44.25), R(11, 22, 34, 45)},
      {"negative coordinates", R(-1.5, -2.5, 1, 1), R(-2, -3, 2, 2)},
      {"already integral", R(1, 2, 3, 4), R(1, 2, 3, 4)},
      {"empty at a fractional position grows", R(1.5, 2.5, 0, 0), R(1, 2, 1, 1)},
      {"empty at an integral position stays empty", R(3, 4, 0, 0), R(3, 4, 0, 0)},
      {"null comes back as stored", R(kInf, 2.5, 10, 20), R(kInf, 2.5, 10, 20)},
      {"infinite comes back unchanged", CGRectInfinite, CGRectInfinite},
      {"NaN x", R(kNaN, 2.5, 3, 4), R(kNaN, 2, kNaN, 5)},
  };
  for (const Case& c : cases) {
    {
      SCOPED_TRACE(c.label);
      ExpectRect(c.want, CGRectIntegral(c.r));
    }
    SCOPED_TRACE(TransposedLabel(c.label));
    ExpectRect(Transposed(c.want), CGRectIntegral(Transposed(c.r)));
  }
}

TEST(CGRectDivide, Table) {
  struct Case {
    const char* label;
    CGRect r;
    double amount;
    CGRectEdge edge;
    CGRect slice, remainder;
  };
  // The amount is limited to the range from 0 to the size along the cut: 31 takes all of a width
  // of 30 and leaves a zero-width remainder at x = 40, and -5 takes nothing. For a max edge the
  // slice lies at the far end, so 10 off max y of 20 ... 60 starts at 50. Cutting 10 off
  // CGRectInfinite leaves it unchanged, as both the shifted x and the reduced width round back.
  const Case cases[] = {
      {"min x", R(11.25, 22.25, 33.25, 44.25), 5, CGRectMinXEdge, R(11.25, 22.25, 5, 44.25),
       R(16.25, 22.25, 28.25, 44.25)},
      {"max y", R(10, 20, 30, 40), 10, CGRectMaxYEdge, R(10, 50, 30, 10), R(10, 20, 30, 30)},
      {"max x", R(10, 20, 30, 40), 10, CGRectMaxXEdge, R(30, 20, 10, 40), R(10, 20, 20, 40)},
      {"amount beyond the width", R(10, 20, 30, 40), 31, CGRectMinXEdge, R(10, 20, 30, 40), R(40, 20, 0, 40)},
      {"negative amount", R(10, 20, 30, 40), -5, CGRectMaxXEdge, R(40, 20, 0, 40), R(10, 20, 30, 40)},
      {"standardized first", R(40, 60, -30, -40), 10, CGRectMinXEdge, R(10, 20, 10, 40), R(20, 20, 20, 40)},
      {"empty rectangle", R(5, 5, 0, 10), 3, CGRectMinXEdge, R(5, 5, 0, 10), R(5, 5, 0, 10)},
      {"NaN amount is not clamped", R(10, 20, 30, 40), kNaN, CGRectMinXEdge, R(10, 20, kNaN, 40),
       R(kNaN, 20, kNaN, 40)},
      {"null", CGRectNull, 10, CGRectMinXEdge, CGRectNull, CGRectNull},
      {"null form with a finite y", R(kInf, 2, 10, 20), 10, CGRectMaxYEdge, CGRectNull, CGRectNull},
      {"infinite", CGRectInfinite, 10, CGRectMinXEdge, R(-kHalfMax, -kHalfMax, 10, DBL_MAX), CGRectInfinite},
  };
  for (const Case& c : cases) {
    for (const bool transpose : {false, true}) {
      SCOPED_TRACE(transpose ? TransposedLabel(c.label) : std::string(c.label));
      const CGRect r = transpose ? Transposed(c.r) : c.r;
      // The edge is transposed along with the rectangle; cutting a transposed box at the old edge
      // would slice the wrong axis.
      const CGRectEdge edge = transpose ? Transposed(c.edge) : c.edge;
      // The filler (7, 7, 7, 7) matches no row's result, so an output that was not written cannot
      // pass by accident.
      CGRect slice = R(7, 7, 7, 7), remainder = R(7, 7, 7, 7);
      CGRectDivide(r, &slice, &remainder, c.amount, edge);
      {
        SCOPED_TRACE("slice");
        ExpectRect(transpose ? Transposed(c.slice) : c.slice, slice);
      }
      SCOPED_TRACE("remainder");
      ExpectRect(transpose ? Transposed(c.remainder) : c.remainder, remainder);
    }
  }
}

TEST(CGRectDivide, EdgeOutsideTheFourWritesNothing) {
  // 4 is the first value past the enumerators. The other two are negative when read as signed
  // 32-bit integers, so a signed test for edge > 3 would let them through.
  for (const std::uint32_t bad : {4u, 0x80000000u, 0xFFFFFFFFu}) {
    // Null is tried too because it has an answer of its own for a valid edge, and that must not be
    // written for an invalid one.
    for (const CGRect r : {R(10, 20, 30, 40), CGRectNull}) {
      SCOPED_TRACE("edge " + std::to_string(bad) + (CGRectIsNull(r) ? " on null" : ""));
      CGRect slice = R(7, 7, 7, 7), remainder = R(7, 7, 7, 7);
      CGRectDivide(r, &slice, &remainder, 10, static_cast<CGRectEdge>(bad));
      ExpectRect(R(7, 7, 7, 7), slice);
      ExpectRect(R(7, 7, 7, 7), remainder);
    }
  }
}

#if !QUARVELIND_COREGRAPHICS_FRAMEWORK
// The Mac's CGRectDivide has no defined answer for a missing output; ours skips it.
TEST(CGRectDivide, MissingOutputIsSkipped) {
  CGRect out = R(7, 7, 7, 7);
  // Taking 10 from min x leaves a remainder starting at 20 with width 20. The next call reuses out
  // for the slice (10, 20, 10, 40), which differs from this result, so each call has to write its
  // own.
  CGRectDivide(R(10, 20, 30, 40), nullptr, &out, 10, CGRectMinXEdge);
  ExpectRect(R(20, 20, 20, 40), out);
  CGRectDivide(R(10, 20, 30, 40), &out, nullptr, 10, CGRectMinXEdge);
  ExpectRect(R(10, 20, 10, 40), out);
}
#endif

// ---------------------------------------------------------------------------
// Transforms

TEST(CGAffineTransformMake, FieldsBitForBit) {
  struct Case {
    const char* label;
    CGAffineTransform got, want;
  };
  // A rotation holds cos, sin, -sin and cos in a to d. The double kPi is slightly off the real pi,
  // so its sine is about 1.2e-16 and has to stay that way rather than become 0. At angle 0 the c
  // field is -sin(0) = -0.0, which is why this table is compared by bits.
  const Case cases[] = {
      {"translation", CGAffineTransformMakeTranslation(2, -3), T(1, 0, 0, 1, 2, -3)},
      {"scale", CGAffineTransformMakeScale(2, -3), T(2, 0, 0, -3, 0, 0)},
      {"rotation by pi is not snapped", CGAffineTransformMakeRotation(kPi),
       T(-1, 1.2246467991473532e-16, -1.2246467991473532e-16, -1, 0, 0)},
      {"rotation by 0 has c = -0.0", CGAffineTransformMakeRotation(0), T(1, 0, -0.0, 1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectTransformBits(c.want, c.got);
  }

  SCOPED_TRACE("rotation by pi/2 is not snapped");
  const CGAffineTransform q = CGAffineTransformMakeRotation(kPi / 2);
  // The cosine of the rounded pi/2 is tiny but not 0, so a and d are compared relative to their
  // own size. An absolute tolerance of 1e-12 would accept 0 there.
  ExpectClose(6.123233995736766e-17, q.a, "a");
  ExpectSame(1, q.b, "b");
  ExpectSame(-1, q.c, "c");
  ExpectClose(6.123233995736766e-17, q.d, "d");
}

TEST(CGAffineTransformProducts, Table) {
  const CGAffineTransform t = T(1, 2, 3, 4, 5, 6);
  struct Case {
    const char* label;
    CGAffineTransform got, want;
  };
  // Translating by (2, -3) passes the offset through t's own axes: tx = 1 * 2 + 3 * -3 + 5 = -2
  // and ty = 2 * 2 + 4 * -3 + 6 = -2. Scaling multiplies a and b by 7, c and d by 8, and leaves tx
  // and ty alone. The two concat rows differ in tx, 20 against 10, because a translation placed
  // first is scaled by what follows.
  const Case cases[] = {
      {"translate", CGAffineTransformTranslate(t, 2, -3), T(1, 2, 3, 4, -2, -2)},
      {"scale", CGAffineTransformScale(t, 7, 8), T(7, 14, 24, 32, 5, 6)},
      {"rotate the identity by pi", CGAffineTransformRotate(CGAffineTransformIdentity, kPi),
       T(-1, 1.2246467991473532e-16, -1.2246467991473532e-16, -1, 0, 0)},
      {"concat: translate, then scale",
       CGAffineTransformConcat(CGAffineTransformMakeTranslation(10, 0), CGAffineTransformMakeScale(2, 2)),
       T(2, 0, 0, 2, 20, 0)},
      {"concat: scale, then translate",
       CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(10, 0)),
       T(2, 0, 0, 2, 10, 0)},
      {"concat with the identity after", CGAffineTransformConcat(t, CGAffineTransformIdentity), t},
      {"concat with the identity before", CGAffineTransformConcat(CGAffineTransformIdentity, t), t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectTransform(c.want, c.got);
  }
}

TEST(CGAffineTransformProducts, NewOperationActsOnPointsBeforeTheOldOne) {
  struct Case {
    const char* label;
    CGAffineTransform t;
    CGPoint p, want;
  };
  // The points are picked so that the two possible orders give different answers. In the concat
  // row (1, 1) moves to (11, 1) and is then doubled to (22, 2); doubling first would end at (12,
  // 2).
  const Case cases[] = {
      // Translated to (1, 1) first, then scaled; the other order would give (1, 1).
      {"translate a scale", CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 1, 1), P(0, 0),
       P(2, 3)},
      // Scaled to (2, 3) first, then translated; the other order would give (4, 6).
      {"scale a translation", CGAffineTransformScale(CGAffineTransformMakeTranslation(1, 1), 2, 3), P(1, 1),
       P(3, 4)},
      // Turned to (-1, 1.2e-16) first, then moved; the other order would give (-11, ...).
      {"rotate a translation", CGAffineTransformRotate(CGAffineTransformMakeTranslation(10, 0), kPi), P(1, 0),
       P(9, 1.2246467991473532e-16)},
      {"concat applies its first operand first",
       CGAffineTransformConcat(CGAffineTransformMakeTranslation(10, 0), CGAffineTransformMakeScale(2, 2)),
       P(1, 1), P(22, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectPoint(c.want, CGPointApplyAffineTransform(c.p, c.t));
  }

  // Concat(t1, t2) maps a point as t2 applied to t1's image. Small dyadic fields keep
  // both sides exact, so they must agree to the bit.
  const CGAffineTransform pool[] = {T(1, 2, 3, 4, 5, 6), CGAffineTransformMakeScale(2, -0.5),
                                    CGAffineTransformMakeTranslation(-3, 7), T(0.5, 0.25, -1, 2, 0.75, -4)};
  // Each pair is taken in both orders, since concatenation is not commutative and an exchanged
  // pair of operands would go unnoticed when t1 and t2 are the same.
  for (const CGAffineTransform& t1 : pool) {
    for (const CGAffineTransform& t2 : pool) {
      for (const CGPoint p : {P(1, 2), P(-3, 0.5)}) {
        SCOPED_TRACE("concat against two steps");
        ExpectPoint(CGPointApplyAffineTransform(CGPointApplyAffineTransform(p, t1), t2),
                    CGPointApplyAffineTransform(p, CGAffineTransformConcat(t1, t2)));
      }
    }
  }
}

TEST(CGAffineTransformInvert, Table) {
  struct Case {
    const char* label;
    CGAffineTransform t, want;
  };
  // The determinant is kOnePlus30 * kOnePlus30 - kOnePlus29 * 1. The first product rounds to
  // kOnePlus29, so the difference is exactly 0 and the transform must be treated as singular.
  const CGAffineTransform rounds_to_singular = T(kOnePlus30, kOnePlus29, 1, kOnePlus30, 0, 0);
  // A transform whose determinant comes out as 0 is returned as it was. That covers 1 * 4 - 2 * 2,
  // and also 1e-200 * 1e-200, which is below the smallest subnormal although neither factor is 0.
  // In the NaN row the determinant is 8, so a and d become 2^-1 and 2^-2; ty is lost together with
  // tx because b * tx is 0 * NaN.
  const Case cases[] = {
      {"scale", CGAffineTransformMakeScale(2, 4), T(0.5, 0, 0, 0.25, 0, 0)},
      {"translation", CGAffineTransformMakeTranslation(3, -4), T(1, 0, 0, 1, -3, 4)},
      {"zero scale is returned unchanged", CGAffineTransformMakeScale(0, 0),
       CGAffineTransformMakeScale(0, 0)},
      {"rank one is returned unchanged", T(1, 2, 2, 4, 5, 6), T(1, 2, 2, 4, 5, 6)},
      {"determinant underflowing to 0", CGAffineTransformMakeScale(1e-200, 1e-200),
       CGAffineTransformMakeScale(1e-200, 1e-200)},
      // a*d rounds to 1 + 2^-29 = b*c; fused, the determinant would be 2^-60.
      {"determinant 0 once each product is rounded", rounds_to_singular, rounds_to_singular},
      {"NaN translation still inverts the rest", T(2, 0, 0, 4, kNaN, 0), T(0.5, 0, 0, 0.25, kNaN, kNaN)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectTransform(c.want, CGAffineTransformInvert(c.t));
  }

  // The loop stops before tx and ty, as they play no part in the determinant; the NaN translation
  // row in the table covers that case.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kTransformFields[i] + " makes it singular, returned unchanged");
    const CGAffineTransform t = WithTransformField(T(1, 2, 3, 4, 5, 6), i, kNaN);
    ExpectTransform(t, CGAffineTransformInvert(t));
  }
}

TEST(CGAffineTransformInvert, ProductWithTheInverseIsTheIdentity) {
  const CGAffineTransform pool[] = {
      T(1, 2, 3, 4, 5, 6),
      CGAffineTransformMakeRotation(kPi / 6),
      CGAffineTransformRotate(CGAffineTransformMakeTranslation(-12.5, 40), 1),
      T(1, 0, 0.5, 1, 0, 0),
      T(0.3, -0.7, 1.9, 0.1, -12.5, 8.25),
      CGAffineTransformScale(CGAffineTransformMakeTranslation(3, -4), 1e-3, 1e3),
  };
  for (std::size_t i = 0; i < std::size(pool); ++i) {
    SCOPED_TRACE("pool[" + std::to_string(i) + "]");
    const CGAffineTransform t = pool[i];
    const CGAffineTransform inv = CGAffineTransformInvert(t);
    // Rounding grows with the largest field, so the tolerance does too.
    double scale = 1;
    // The scale starts at 1 and takes the largest magnitude in t and its inverse. For the last
    // pool entry, undoing a translation of 3 at scale 1e-3 gives a tx near -3000, so the tolerance
    // rises to about 3e-9.
    for (std::size_t f = 0; f < 6; ++f) {
      scale = std::fmax(scale, std::fmax(std::fabs(Fields(t)[f]), std::fabs(Fields(inv)[f])));
    }
    // Both orders are checked, because the translation is cancelled along a different path in
    // each: t's offset goes through the inverse in one, the inverse's offset through t in the
    // other.
    for (const CGAffineTransform product :
         {CGAffineTransformConcat(t, inv), CGAffineTransformConcat(inv, t)}) {
      for (std::size_t f = 0; f < 6; ++f) {
        EXPECT_NEAR(Fields(CGAffineTransformIdentity)[f], Fields(product)[f], 1e-12 * scale)
            << kTransformFields[f];
      }
    }
  }
}

TEST(CGAffineTransformEquality, IsIdentity) {
  struct Case {
    const char* label;
    CGAffineTransform t;
    bool identity;
  };
  // The comparison is by value, so the -0.0 that a rotation by 0 leaves in c does not matter. In
  // the last row 2 * 0.5 is exactly 1; with factors whose product is rounded the answer could be
  // false.
  const Case cases[] = {
      {"identity", CGAffineTransformIdentity, true},
      {"scale", CGAffineTransformMakeScale(2, 3), false},
      {"rotation by 0, whose c is -0.0", CGAffineTransformMakeRotation(0), true},
      {"zero translation", CGAffineTransformMakeTranslation(0, 0), true},
      {"scale undone exactly", CGAffineTransformScale(CGAffineTransformMakeScale(2, 2), 0.5, 0.5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.identity, CGAffineTransformIsIdentity(c.t));
  }
  for (std::size_t i = 0; i < 6; ++i) {
    // 2.0 differs from both values the identity contains, 0 and 1, so it spoils whichever field it
    // is put into.
    for (const double v : {2.0, kNaN}) {
      SCOPED_TRACE(std::string(kTransformFields[i]) + " = " + std::to_string(v));
      EXPECT_FALSE(CGAffineTransformIsIdentity(WithTransformField(CGAffineTransformIdentity, i, v)));
    }
  }
}

TEST(CGAffineTransformEquality, EqualToTransform) {
  const CGAffineTransform t = T(1, 2, 3, 4, 5, 6);
  struct Case {
    const char* label;
    CGAffineTransform a, b;
    bool equal;
  };
  // The last row exchanges b and c, which leaves the set of values the same; it fails if the
  // fields are compared in the wrong pairs.
  const Case cases[] = {
      {"same", t, t, true},
      {"-0.0 equals 0.0", T(1, -0.0, 0, 1, -0.0, 0), T(1, 0, -0.0, 1, 0, -0.0), true},
      {"translations differ", t, T(1, 2, 3, 4, 5, 7), false},
      {"b and c exchanged", t, T(1, 3, 2, 4, 5, 6), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.equal, CGAffineTransformEqualToTransform(c.a, c.b));
    SCOPED_TRACE("operands swapped");
    EXPECT_EQ(c.equal, CGAffineTransformEqualToTransform(c.b, c.a));
  }
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kTransformFields[i] + " equals nothing, not even itself");
    // The same object is passed twice, so a shortcut that looks at the address or the bytes
    // instead of the values would wrongly report equality.
    const CGAffineTransform n = WithTransformField(t, i, kNaN);
    EXPECT_FALSE(CGAffineTransformEqualToTransform(n, n));
  }
}

// ---------------------------------------------------------------------------
// Applying transforms

TEST(CGPointApplyAffineTransform, Table) {
  struct Case {
    const char* label;
    CGPoint p;
    CGAffineTransform t;
    CGPoint want;
  };
  // A point maps to x = a*x + c*y + tx and y = b*x + d*y + ty: (1, 1) gives 1 + 3 + 5 = 9 and 2 +
  // 4 + 6 = 12. In the quarter turn y is 768 times the tiny cosine of the rounded pi/2, hence
  // 4.7e-14 and not 0.
  const Case cases[] = {
      {"quarter turn clockwise", P(0, 768), CGAffineTransformMakeRotation(-kPi / 2),
       P(768, 4.702643708725836e-14)},
      {"general", P(1, 1), T(1, 2, 3, 4, 5, 6), P(9, 12)},
      {"singular collapses", P(3, 4), T(0, 0, 0, 0, 5, 6), P(5, 6)},
      // a*x rounds to 1 + 2^-29 and cancels c*y exactly; fused, x would be 2^-60.
      {"each product rounded on its own", P(kOnePlus30, 1), T(kOnePlus30, 0, -kOnePlus29, 0, 0, 0), P(0, 0)},
      {"NaN x reaches y through b = 0, as 0 * NaN is NaN", P(kNaN, 1), CGAffineTransformIdentity,
       P(kNaN, kNaN)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectPoint(c.want, CGPointApplyAffineTransform(c.p, c.t));
  }
}

TEST(CGSizeApplyAffineTransform, Table) {
  struct Case {
    const char* label;
    CGSize s;
    CGAffineTransform t;
    CGSize want;
  };
  // The same products as for a point but without tx and ty: (1, 1) gives 1 + 3 = 4 and 2 + 4 = 6,
  // not (9, 12). The size is not standardized, so a mirrored width stays at -3.
  const Case cases[] = {
      {"translation does not apply", S(1, 1), T(1, 2, 3, 4, 5, 6), S(4, 6)},
      {"mirroring gives a negative width", S(3, 4), CGAffineTransformMakeScale(-1, 2), S(-3, 8)},
      {"each product rounded on its own", S(kOnePlus30, 1), T(kOnePlus30, 0, -kOnePlus29, 0, 0, 0), S(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CGSize got = CGSizeApplyAffineTransform(c.s, c.t);
    ExpectSame(c.want.width, got.width, "width");
    ExpectSame(c.want.height, got.height, "height");
  }
}

TEST(CGRectApplyAffineTransform, Table) {
  const CGAffineTransform t = T(1, 2, 3, 4, 5, 6);
  struct Case {
    const char* label;
    CGRect r;
    CGAffineTransform t;
    CGRect want;
  };
  // The result is the box around the transformed corners. (4, 5, 6, 7) has corners at x 4 and 10,
  // y 5 and 12; by t the smallest x is 4 + 15 + 5 = 24 and the largest 10 + 36 + 5 = 51, hence
  // width 27, and y runs 34 ... 74. CGRectInfinite is returned as it is, since doubling its size
  // would overflow to inf.
  const Case cases[] = {
      {"general", R(4, 5, 6, 7), t, R(24, 34, 27, 40)},
      {"identity standardizes", R(10, 10, -10, -10), CGAffineTransformIdentity, R(0, 0, 10, 10)},
      {"mirror", R(1, 2, 3, 4), CGAffineTransformMakeScale(-1, 1), R(-4, 2, 3, 4)},
      {"translation", R(1, 2, 3, 4), CGAffineTransformMakeTranslation(10, -20), R(11, -18, 3, 4)},
      {"singular collapses to an empty box", R(1, 2, 3, 4), CGAffineTransformMakeScale(0, 1), R(0, 2, 0, 4)},
      {"empty moves as a point", CGRectZero, t, R(5, 6, 0, 0)},
      {"null comes back as stored", R(kInf, 2, 10, 20), t, R(kInf, 2, 10, 20)},
      {"infinite comes back as stored", CGRectInfinite, CGAffineTransformMakeScale(2, 2), CGRectInfinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectRect(c.want, CGRectApplyAffineTransform(c.r, c.t));
  }

  {
    SCOPED_TRACE("rotation by pi/6");
    // The sine and cosine of kPi / 6 are rounded, so the box is compared with a relative
    // tolerance. Its left edge comes from the corner (1, 6): 0.866 * 1 - 0.5 * 6 is about -2.134.
    ExpectRectClose(R(-2.1339745962155607, 2.232050807568877, 4.598076211353316, 4.964101615137755),
                    CGRectApplyAffineTransform(R(1, 2, 3, 4), CGAffineTransformMakeRotation(kPi / 6)));
  }

  // (4, 5, 6, 7) by t spans x 24 ... 51 and y 34 ... 74; a, c and tx feed only x.
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(std::string("NaN ") + kTransformFields[i]);
    // The remaining fields b, d and ty go into y alone, so a NaN in one of them must leave x and
    // width at 24 and 27. The damaged axis loses its position and its size together.
    const bool feeds_x = i == 0 || i == 2 || i == 4;
    const CGRect want = feeds_x ? R(kNaN, 34, kNaN, 40) : R(24, kNaN, 27, kNaN);
    ExpectRect(want, CGRectApplyAffineTransform(R(4, 5, 6, 7), WithTransformField(t, i, kNaN)));
  }
}

TEST(CGPointSizeEquality, Table) {
  struct Case {
    const char* label;
    double a0, a1, b0, b1;
    bool equal;
  };
  // Points and sizes share the rows, as each is a pair of doubles compared by value. Equal
  // infinities match, while a NaN in one field makes the pair unequal to itself.
  const Case cases[] = {
      {"same", 1, 2, 1, 2, true},
      {"-0.0 equals 0.0", -0.0, 0, 0, -0.0, true},
      {"order matters", 1, 2, 2, 1, false},
      {"infinities", kInf, -kInf, kInf, -kInf, true},
      {"NaN is not itself", kNaN, 2, kNaN, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.equal, CGPointEqualToPoint(P(c.a0, c.a1), P(c.b0, c.b1)));
    EXPECT_EQ(c.equal, CGPointEqualToPoint(P(c.b0, c.b1), P(c.a0, c.a1)));
    // Transposing both operands keeps the answer the same but moves the telling field to the other
    // position; the NaN, for example, is then in y instead of x.
    EXPECT_EQ(c.equal, CGPointEqualToPoint(Transposed(P(c.a0, c.a1)), Transposed(P(c.b0, c.b1))));
    EXPECT_EQ(c.equal, CGSizeEqualToSize(S(c.a0, c.a1), S(c.b0, c.b1)));
    EXPECT_EQ(c.equal, CGSizeEqualToSize(S(c.b0, c.b1), S(c.a0, c.a1)));
    EXPECT_EQ(c.equal, CGSizeEqualToSize(Transposed(S(c.a0, c.a1)), Transposed(S(c.b0, c.b1))));
  }
}

}  // namespace
