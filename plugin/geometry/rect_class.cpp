// CGRectVOK: a CoreGraphics rectangle, x, y, width, height. Every operation
// hands the instance's rectangle (all zeros for a nil instance) and its
// argument to the CoreGraphics function of the same name and returns the
// answer, as a double, a boolean or a new rectangle.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "geometry/classes.h"
#include "geometry/value_class.h"

namespace {

// The class record and NewRect both take the name from here, so result objects carry the name the
// class is defined under. The declaration strings in the method tables spell it out again and have
// to be changed by hand along with it.
constexpr const char* kRectClassName = "CGRectVOK";
constexpr uint32_t kMethodFlags = kREALConsoleSafe;
// Shared by the two object-valued properties and the four plain doubles alike.
constexpr uint32_t kPropertyFlags = 0x6;

// The neutral value: what a nil instance or a nil rectangle argument counts as.
constexpr CGRect kNoRect{};

// Field positions within the instance data, for the property accessors.
constexpr size_t kX = offsetof(CGRect, origin) + offsetof(CGPoint, x);
constexpr size_t kY = offsetof(CGRect, origin) + offsetof(CGPoint, y);
// The size follows the 16-byte origin, so width lies at 16 + 0 = 16 and the height below at 16 + 8
// = 24.
constexpr size_t kWidth = offsetof(CGRect, size) + offsetof(CGSize, width);
constexpr size_t kHeight = offsetof(CGRect, size) + offsetof(CGSize, height);
// The accessors exchange doubles at these byte offsets. A target whose CGFloat is a 4-byte float
// would give a 16-byte rectangle, and the build stops here rather than letting them address the
// wrong bytes.
static_assert(sizeof(CGRect) == 32 && kX == 0 && kY == 8 && kWidth == 16 && kHeight == 24);

// Returns a copy, not a view of the instance data, so the result stays valid after the object is
// released; rbCGRectDivide depends on that. It serves for rectangle arguments as well as for the
// instance.
CGRect RectOf(REALobject instance) { return ReadValue(instance, kNoRect); }

// Results of the operations leave through here as new objects, so an operation never changes the
// instance it is called on.
REALobject NewRect(const CGRect& rect) { return NewValueObject(kRectClassName, rect); }

// ---------------------------------------------------------------------------
// Constructors and Binary.

void ConstructorPtr(REALobject instance, const void* p) { ConstructValueFromPtr<CGRect>(instance, p); }

// A nil source gives a zero rectangle instead of leaving the new instance unset, because RectOf
// supplies kNoRect.
void ConstructorCopy(REALobject instance, REALobject source) { WriteValue(instance, RectOf(source)); }

void ConstructorRect(REALobject instance, double x, double y, double width, double height) {
  // CGRectMake stores the four numbers as given. A negative width is kept: 10, 0, -4, 2 leaves
  // Left at 10 and Width at -4, and only operations such as MinX or Standardize resolve it.
  WriteValue(instance, CGRectMake(x, y, width, height));
}

// This is the zero rectangle, which is empty but not null in the CoreGraphics sense; the null
// rectangle comes from the shared method Null.
void ConstructorNull(REALobject instance) { WriteValue(instance, kNoRect); }

// The data is the four doubles in the order x, y, width, height that the static_assert above pins
// down, with zeros standing in for a nil instance.
REALmemoryBlock CGRectBinary(REALobject instance) { return ValueBinary(instance, kNoRect); }

// ---------------------------------------------------------------------------
// CoreGraphics operations, the instance's rectangle always first.

RBBoolean rbCGRectEqualToRect(REALobject instance, REALobject r) {
  // A nil argument is compared as the zero rectangle, so a zero instance equals nil. ContainsRect
  // and IntersectsRect treat nil differently and answer false.
  return CGRectEqualToRect(RectOf(instance), RectOf(r));
}

// The edge functions allow for a negative width or height, while the Left and Top properties
// return the stored numbers. With x = 10 and width = -4, MinX is 6 but Left is 10.
double rbCGRectGetMinX(REALobject instance) { return CGRectGetMinX(RectOf(instance)); }
double rbCGRectGetMinY(REALobject instance) { return CGRectGetMinY(RectOf(instance)); }
// The midpoint does not depend on the sign convention: x = 10 and width = -4 give 10 - 2 = 8, the
// same as x = 6 and width = 4.
double rbCGRectGetMidX(REALobject instance) { return CGRectGetMidX(RectOf(instance)); }
double rbCGRectGetMidY(REALobject instance) { return CGRectGetMidY(RectOf(instance)); }
// With a negative width the right edge is the stored x itself: x = 10 and width = -4 give 10, not
// 6.
double rbCGRectGetMaxX(REALobject instance) { return CGRectGetMaxX(RectOf(instance)); }
double rbCGRectGetMaxY(REALobject instance) { return CGRectGetMaxY(RectOf(instance)); }

// True for a width or height of zero and also for the null rectangle. A nil instance, read as
// zeros, is therefore empty.
RBBoolean rbCGRectIsEmpty(REALobject instance) { return CGRectIsEmpty(RectOf(instance)); }
RBBoolean rbCGRectIsInfinite(REALobject instance) { return CGRectIsInfinite(RectOf(instance)); }
// A nil instance answers false, because it reads as the zero rectangle and not as CGRectNull. Use
// this test, not IsEmpty, to tell a failed Intersection from one of zero area.
RBBoolean rbCGRectIsNull(REALobject instance) { return CGRectIsNull(RectOf(instance)); }

// Turns negative extents into positive ones by moving the origin: 10, 5, -4, -2 becomes 6, 3, 4,
// 2, which covers the same area.
REALobject rbCGRectStandardize(REALobject instance) { return NewRect(CGRectStandardize(RectOf(instance))); }

REALobject rbCGRectInset(REALobject instance, double dx, double dy) {
  // Each distance is taken off both sides: 0, 0, 10, 10 inset by 2 and 3 gives 2, 3, 6, 4.
  // Negative distances enlarge. Insetting that width of 10 by 6 would leave less than nothing, and
  // CoreGraphics then returns the null rectangle.
  return NewRect(CGRectInset(RectOf(instance), dx, dy));
}

// Rounds outwards, so the result covers the original: 0.5, 0.5, 1, 1 reaches from 0.5 to 1.5 and
// becomes 0, 0, 2, 2.
REALobject rbCGRectIntegral(REALobject instance) { return NewRect(CGRectIntegral(RectOf(instance))); }

REALobject rbCGRectUnion(REALobject instance, REALobject r) {
  // A nil argument is not neutral here. It joins in as a zero rectangle at the origin, so 10, 10,
  // 5, 5 united with nil gives 0, 0, 15, 15. To accumulate a union, start from the shared Null
  // rectangle, which CoreGraphics ignores.
  return NewRect(CGRectUnion(RectOf(instance), RectOf(r)));
}

REALobject rbCGRectIntersection(REALobject instance, REALobject r) {
  // 0, 0, 10, 10 and 5, 5, 10, 10 give 5, 5, 5, 5. Rectangles that do not meet give the null
  // rectangle, not the zero one, so callers test the result with IsNull.
  return NewRect(CGRectIntersection(RectOf(instance), RectOf(r)));
}

REALobject rbCGRectOffset(REALobject instance, double dx, double dy) {
  // Moves the origin and keeps the extents: 1, 2, 3, 4 offset by 10 and 20 becomes 11, 22, 3, 4.
  return NewRect(CGRectOffset(RectOf(instance), dx, dy));
}

// Releases the object a caller's variable holds, if any, and leaves it nil.
void ReleaseHeld(REALobject* variable) {
  // Both levels may be nil: the host may pass no variable at all, or a variable that holds no
  // object yet.
  if (variable && *variable) {
    // The variable is set to nil right after the unlock, so a second call on the same variable
    // finds nothing and cannot release the object twice.
    REALUnlockObject(*variable);
    *variable = nullptr;
  }
}

// A variable may hold the instance itself, and releasing it may free the
// instance, so the rectangle is read before anything is released. When one
// variable is given for both, the remainder would overwrite the slice object
// and lose its reference, so the slice is released first.
void rbCGRectDivide(REALobject instance, REALobject* slice, REALobject* remainder, double amount,
                    RBInteger edge) {
  const CGRect rect = RectOf(instance);
  // The variables may still hold objects from an earlier call, and overwriting them would lose
  // those references. If both parameters name the same variable, the second release is a no-op
  // because the first left it nil.
  ReleaseHeld(slice);
  ReleaseHeld(remainder);
  // CGRectDivide writes to locals because either host variable may be absent, while it needs a
  // place for both parts. Cutting 30 from the minimum x edge of 0, 0, 100, 50 gives the slice 0,
  // 0, 30, 50 and the remainder 30, 0, 70, 50.
  CGRect slicePart = kNoRect;
  CGRect remainderPart = kNoRect;
  // Only the low 32 bits of the host's Integer reach CoreGraphics, unchecked.
  CGRectDivide(rect, &slicePart, &remainderPart, amount,
               static_cast<CGRectEdge>(static_cast<uint32_t>(edge)));
  // The variable takes over the reference to the new object; nothing here releases it again unless
  // both parameters are the same variable.
  if (slice) *slice = NewRect(slicePart);
  // With one shared variable the caller ends up with the remainder. When both pointers are nil
  // they also compare equal, and ReleaseHeld then does nothing.
  if (remainder == slice) ReleaseHeld(remainder);
  if (remainder) *remainder = NewRect(remainderPart);
}

RBBoolean rbCGRectContainsPoint(REALobject instance, REALobject r) {
  // The argument is a point despite its name, and nil counts as 0, 0. The minimum edges belong to
  // the rectangle and the maximum edges do not: 0, 0, 10, 10 contains 0, 0 but not 10, 10.
  return CGRectContainsPoint(RectOf(instance), ReadValue(r, CGPoint{}));
}

RBBoolean rbCGRectContainsRect(REALobject instance, REALobject r) {
  // Without this check nil would be tested as the zero rectangle, which a rectangle around the
  // origin contains. A nil instance gets no such exit and goes on as zeros.
  if (!r) return false;
  return CGRectContainsRect(RectOf(instance), RectOf(r));
}

RBBoolean rbCGRectIntersectsRect(REALobject instance, REALobject r) {
  // As in ContainsRect, nil means no rectangle and meets nothing; Union and Intersection have no
  // such check and use zeros instead.
  if (!r) return false;
  return CGRectIntersectsRect(RectOf(instance), RectOf(r));
}

REALobject rbCGRectApplyAffineTransform(REALobject instance, REALobject a) {
  // The answer is the upright bounding box of the transformed corners. A quarter turn with a = 0,
  // b = 1, c = -1, d = 0 takes 0, 0, 2, 1 to -1, 0, 1, 2. For slanted angles the box grows, so the
  // inverse transform need not restore the original.
  return NewRect(CGRectApplyAffineTransform(RectOf(instance), ReadValue(a, CGAffineTransformIdentity)));
}

// ---------------------------------------------------------------------------
// Shared methods.

REALobject getCGRectInfinite() { return NewRect(CGRectInfinite); }
REALobject getCGRectZero() { return NewRect(CGRectZero); }
// Unlike a nil reference or the plain constructor, this gives a rectangle for which IsNull is
// true.
REALobject getCGRectNull() { return NewRect(CGRectNull); }

// ---------------------------------------------------------------------------
// Properties. Accessors reach the data through the class record's
// forSystemUse; the Origin and Size setters read the point or size through
// that class's record in the same way.

double rGetLeft(REALobject instance, int64_t) { return GetField(instance, CGRectClass, kX, 0); }
double rGetTop(REALobject instance, int64_t) { return GetField(instance, CGRectClass, kY, 0); }
// Returns the stored extent with its sign, so it can be negative where the distance from MinX to
// MaxX is not.
double rGetWidth(REALobject instance, int64_t) { return GetField(instance, CGRectClass, kWidth, 0); }
double rGetHeight(REALobject instance, int64_t) { return GetField(instance, CGRectClass, kHeight, 0); }
// Only x changes and the width stays, so the right edge moves too: setting Left to 5 on 0, 0, 10,
// 10 makes MaxX 15.
void rSetLeft(REALobject instance, int64_t, double value) { SetField(instance, CGRectClass, kX, value); }
void rSetTop(REALobject instance, int64_t, double value) { SetField(instance, CGRectClass, kY, value); }
void rSetWidth(REALobject instance, int64_t, double value) { SetField(instance, CGRectClass, kWidth, value); }
void rSetHeight(REALobject instance, int64_t, double value) {
  SetField(instance, CGRectClass, kHeight, value);
}

// A nil instance reads as the zero rectangle, so its Origin and Size are new
// zero objects like any other read.
REALobject rGetOrigin(REALobject instance, int64_t) {
  // The point is a snapshot. Changing X on the returned object leaves the rectangle alone; the
  // point has to be assigned back to Origin to take effect.
  const CGPoint origin{GetField(instance, CGRectClass, kX, 0), GetField(instance, CGRectClass, kY, 0)};
  return NewValueObject("CGPointVOK", origin);
}

void rSetOrigin(REALobject instance, int64_t, REALobject value) {
  // Assigning nil keeps the present origin; it does not reset it to 0, 0 as a nil source does in
  // the copy constructor.
  if (!value) return;
  const double x = GetField(value, CGPointClass, offsetof(CGPoint, x), 0);
  const double y = GetField(value, CGPointClass, offsetof(CGPoint, y), 0);
  SetField(instance, CGRectClass, kX, x);
  SetField(instance, CGRectClass, kY, y);
}

REALobject rGetSize(REALobject instance, int64_t) {
  // As with Origin, the result is detached from the rectangle, and a negative width or height is
  // carried over unchanged.
  const CGSize size{GetField(instance, CGRectClass, kWidth, 0), GetField(instance, CGRectClass, kHeight, 0)};
  return NewValueObject("CGSizeVOK", size);
}

void rSetSize(REALobject instance, int64_t, REALobject value) {
  if (!value) return;
  // The offsets here are those inside a CGSize, 0 and 8, whereas the stores below use 16 and 24
  // inside the rectangle. Mixing the two sets would overwrite the origin.
  const double width = GetField(value, CGSizeClass, offsetof(CGSize, width), 0);
  const double height = GetField(value, CGSizeClass, offsetof(CGSize, height), 0);
  SetField(instance, CGRectClass, kWidth, width);
  SetField(instance, CGRectClass, kHeight, height);
}

// clang-format off
REALmethodDefinition CGRectMethods[] = {
  {.function = AsREALproc(ConstructorPtr),               .declaration = "Constructor(p as Ptr)",                                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorCopy),              .declaration = "Constructor(source as CGRectVOK)",                                                                     .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorRect),              .declaration = "Constructor(x as double, y as double, width as double, height as double)",                             .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorNull),              .declaration = "Constructor",                                                                                          .mFlags = kMethodFlags},
  {.function = AsREALproc(CGRectBinary),                 .declaration = "Binary as MemoryBlock",                                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectEqualToRect),          .declaration = "Equal(r as CGRectVOK) as boolean",                                                                     .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectGetMinX),              .declaration = "MinX as double",                                                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectGetMinY),              .declaration = "MinY as double",                                                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectGetMidX),              .declaration = "MidX as double",                                                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectGetMidY),              .declaration = "MidY as double",                                                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectGetMaxX),              .declaration = "MaxX as double",                                                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectGetMaxY),              .declaration = "MaxY as double",                                                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectIsEmpty),              .declaration = "IsEmpty as boolean",                                                                                   .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectIsInfinite),           .declaration = "IsInfinite as boolean",                                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectIsNull),               .declaration = "IsNull as boolean",                                                                                    .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectStandardize),          .declaration = "Standardize as CGRectVOK",                                                                             .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectInset),                .declaration = "Inset(dx as double, dy as double) as CGRectVOK",                                                       .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectIntegral),             .declaration = "Integral as CGRectVOK",                                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectUnion),                .declaration = "Union(r as CGRectVOK) as CGRectVOK",                                                                   .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectIntersection),         .declaration = "Intersection(r as CGRectVOK) as CGRectVOK",                                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectOffset),               .declaration = "Offset(dx as double, dy as double) as CGRectVOK",                                                      .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectDivide),               .declaration = "Divide(byref slice as CGRectVOK, byref remainder as CGRectVOK, amount as double, edge as integer)",    .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectContainsPoint),        .declaration = "ContainsPoint(r as CGPointVOK) as boolean",                                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectContainsRect),         .declaration = "ContainsRect(r as CGRectVOK) as boolean",                                                              .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectIntersectsRect),       .declaration = "IntersectsRect(r as CGRectVOK) as boolean",                                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGRectApplyAffineTransform), .declaration = "ApplyAffineTransform(a as CGAffineTransformVOK) as CGRectVOK",                                         .mFlags = kMethodFlags},
};

// These functions take no instance parameter, unlike those in the table above, so an entry cannot
// simply be moved from one table to the other.
REALmethodDefinition CGRectSharedMethods[] = {
  {.function = AsREALproc(getCGRectInfinite),            .declaration = "Infinite as CGRectVOK",                                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(getCGRectZero),                .declaration = "Zero as CGRectVOK",                                                                                    .mFlags = kMethodFlags},
  {.function = AsREALproc(getCGRectNull),                .declaration = "Null as CGRectVOK",                                                                                    .mFlags = kMethodFlags},
  {.function = AsREALproc(MakeCGRect),                   .declaration = "Make(x as double, y as double, width as double, height as double) as CGRectVOK",                       .mFlags = kMethodFlags},
};

// The type text is a plain string that the compiler does not compare with the accessor signatures:
// "double" goes with double functions, and the two class names go with functions that pass a
// REALobject.
REALproperty CGRectProperties[] = {
  {.name = "Left",   .type = "double",     .flags = kPropertyFlags, .getter = AsREALproc(rGetLeft),   .setter = AsREALproc(rSetLeft)},
  {.name = "Top",    .type = "double",     .flags = kPropertyFlags, .getter = AsREALproc(rGetTop),    .setter = AsREALproc(rSetTop)},
  {.name = "Width",  .type = "double",     .flags = kPropertyFlags, .getter = AsREALproc(rGetWidth),  .setter = AsREALproc(rSetWidth)},
  {.name = "Height", .type = "double",     .flags = kPropertyFlags, .getter = AsREALproc(rGetHeight), .setter = AsREALproc(rSetHeight)},
  {.name = "Origin", .type = "CGPointVOK", .flags = kPropertyFlags, .getter = AsREALproc(rGetOrigin), .setter = AsREALproc(rSetOrigin)},
  {.name = "Size",   .type = "CGSizeVOK",  .flags = kPropertyFlags, .getter = AsREALproc(rGetSize),   .setter = AsREALproc(rSetSize)},
};
// clang-format on

}  // namespace

REALobject MakeCGRect(double x, double y, double width, double height) {
  // Defined outside the unnamed namespace so that other units can create rectangles too; the
  // shared Make method uses this same function.
  return NewRect(CGRectMake(x, y, width, height));
}

// The accessors above hand this record to GetField and SetField, so it must be the very record the
// host knows the class by. The counts come from std::size, and a new table row needs no further
// change here.
REALclassDefinition CGRectClass = {
    .version = kCurrentREALControlVersion,
    .name = kRectClassName,
    .dataSize = sizeof(CGRect),
    .properties = CGRectProperties,
    .propertyCount = std::size(CGRectProperties),
    .methods = CGRectMethods,
    .methodCount = std::size(CGRectMethods),
    .mFlags = kREALConsoleSafe,
    .sharedMethods = CGRectSharedMethods,
    .sharedMethodCount = std::size(CGRectSharedMethods),
};
