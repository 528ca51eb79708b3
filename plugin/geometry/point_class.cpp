// CGPointVOK: a CoreGraphics point, x and y. A nil instance or a nil point
// argument counts as 0, 0; a nil transform argument as the identity. Equality
// and ApplyAffineTransform are computed here rather than in CoreGraphics.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "geometry/classes.h"
#include "geometry/value_class.h"

namespace {

constexpr const char* kPointClassName = "CGPointVOK";
constexpr uint32_t kMethodFlags = kREALConsoleSafe;
constexpr uint32_t kPropertyFlags = 0x6;

// The neutral value: what a nil instance or a nil point argument counts as.
constexpr CGPoint kNoPoint{0, 0};

constexpr size_t kX = offsetof(CGPoint, x);
constexpr size_t kY = offsetof(CGPoint, y);
static_assert(sizeof(CGPoint) == 16 && kX == 0 && kY == 8);

CGPoint PointOf(REALobject object) { return ReadValue(object, kNoPoint); }

REALobject NewPoint(const CGPoint& point) { return NewValueObject(kPointClassName, point); }

// ---------------------------------------------------------------------------
// Constructors and Binary.

void ConstructorPtr(REALobject instance, const void* p) { ConstructValueFromPtr<CGPoint>(instance, p); }

void ConstructorCopy(REALobject instance, REALobject source) { WriteValue(instance, PointOf(source)); }

void ConstructorPoint(REALobject instance, double x, double y) { WriteValue(instance, CGPoint{x, y}); }

void ConstructorNull(REALobject instance) { WriteValue(instance, kNoPoint); }

REALmemoryBlock CGPointBinary(REALobject instance) { return ValueBinary(instance, kNoPoint); }

// ---------------------------------------------------------------------------
// Operations.

// Plain double comparison: a NaN equals nothing, 0 equals -0.
RBBoolean rbCGPointEqualToPoint(REALobject instance, REALobject p) {
  const CGPoint mine = PointOf(instance);
  const CGPoint other = PointOf(p);
  return mine.x == other.x && mine.y == other.y;
}

// (a*x + c*y) + tx and (b*x + d*y) + ty, each product rounded on its own (the
// unit is built without contraction). The identity goes through the same
// formula, so a nil transform reproduces only finite points: an infinite x
// meets 0 * inf in the other coordinate.
REALobject rbCGPointApplyAffineTransform(REALobject instance, REALobject p) {
  const CGPoint point = PointOf(instance);
  const CGAffineTransform t = ReadValue(p, CGAffineTransformIdentity);
  const CGPoint mapped{(t.a * point.x + t.c * point.y) + t.tx, (t.b * point.x + t.d * point.y) + t.ty};
  return NewPoint(mapped);
}

// ---------------------------------------------------------------------------
// Shared methods.

REALobject getCGPointZero() { return NewPoint(CGPointZero); }

// ---------------------------------------------------------------------------
// Properties, through the class record's forSystemUse.

double rGetX(REALobject instance, int64_t) { return GetField(instance, CGPointClass, kX, kNoPoint.x); }
double rGetY(REALobject instance, int64_t) { return GetField(instance, CGPointClass, kY, kNoPoint.y); }
void rSetX(REALobject instance, int64_t, double value) { SetField(instance, CGPointClass, kX, value); }
void rSetY(REALobject instance, int64_t, double value) { SetField(instance, CGPointClass, kY, value); }

// clang-format off
REALmethodDefinition CGPointMethods[] = {
  {.function = AsREALproc(ConstructorPtr),                .declaration = "Constructor(p as Ptr)",                                         .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorCopy),               .declaration = "Constructor(source as CGPointVOK)",                             .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorPoint),              .declaration = "Constructor(x as double, y as double)",                         .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorNull),               .declaration = "Constructor",                                                   .mFlags = kMethodFlags},
  {.function = AsREALproc(CGPointBinary),                 .declaration = "Binary as MemoryBlock",                                         .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGPointEqualToPoint),         .declaration = "Equal(p as CGPointVOK) as boolean",                             .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGPointApplyAffineTransform), .declaration = "ApplyAffineTransform(p as CGAffineTransformVOK) as CGPointVOK", .mFlags = kMethodFlags},
};

REALmethodDefinition CGPointSharedMethods[] = {
  {.function = AsREALproc(getCGPointZero),                .declaration = "Zero as CGPointVOK",                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(MakeCGPoint),                   .declaration = "Make(x as double, y as double) as CGPointVOK",                  .mFlags = kMethodFlags},
};

REALproperty CGPointProperties[] = {
  {.name = "X", .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rGetX), .setter = AsREALproc(rSetX)},
  {.name = "Y", .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rGetY), .setter = AsREALproc(rSetY)},
};
// clang-format on

}  // namespace

REALobject MakeCGPoint(double x, double y) { return NewPoint(CGPoint{x, y}); }

REALclassDefinition CGPointClass = {
    .version = kCurrentREALControlVersion,
    .name = kPointClassName,
    .dataSize = sizeof(CGPoint),
    .properties = CGPointProperties,
    .propertyCount = std::size(CGPointProperties),
    .methods = CGPointMethods,
    .methodCount = std::size(CGPointMethods),
    .mFlags = kREALConsoleSafe,
    .sharedMethods = CGPointSharedMethods,
    .sharedMethodCount = std::size(CGPointSharedMethods),
};
