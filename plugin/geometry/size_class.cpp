// CGSizeVOK: a CoreGraphics size, width and height, any of them negative,
// infinite or NaN. A nil instance or a nil size argument counts as 0, 0; a nil
// transform argument as the identity. Equality and ApplyAffineTransform are
// computed here rather than in CoreGraphics.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "geometry/classes.h"
#include "geometry/value_class.h"

namespace {

constexpr const char* kSizeClassName = "CGSizeVOK";
constexpr uint32_t kMethodFlags = kREALConsoleSafe;
constexpr uint32_t kPropertyFlags = 0x6;

// The neutral value: what a nil instance or a nil size argument counts as.
constexpr CGSize kNoSize{0, 0};

constexpr size_t kWidth = offsetof(CGSize, width);
constexpr size_t kHeight = offsetof(CGSize, height);
static_assert(sizeof(CGSize) == 16 && kWidth == 0 && kHeight == 8);

CGSize SizeOf(REALobject object) { return ReadValue(object, kNoSize); }

REALobject NewSize(const CGSize& size) { return NewValueObject(kSizeClassName, size); }

// ---------------------------------------------------------------------------
// Constructors and Binary.

void ConstructorPtr(REALobject instance, const void* p) { ConstructValueFromPtr<CGSize>(instance, p); }

void ConstructorCopy(REALobject instance, REALobject source) { WriteValue(instance, SizeOf(source)); }

void ConstructorSize(REALobject instance, double width, double height) {
  WriteValue(instance, CGSize{width, height});
}

void ConstructorNull(REALobject instance) { WriteValue(instance, kNoSize); }

REALmemoryBlock CGSizeBinary(REALobject instance) { return ValueBinary(instance, kNoSize); }

// ---------------------------------------------------------------------------
// Operations.

// Plain double comparison: a NaN equals nothing, 0 equals -0.
RBBoolean rbCGSizeEqualToSize(REALobject instance, REALobject p) {
  const CGSize mine = SizeOf(instance);
  const CGSize other = SizeOf(p);
  return mine.width == other.width && mine.height == other.height;
}

// A size has no position: only the linear part a, b, c, d applies, as
// a*w + c*h and b*w + d*h with each product rounded on its own (the unit is
// built without contraction). The identity goes through the same formula, so
// a nil transform reproduces only finite sizes.
REALobject rbCGSizeApplyAffineTransform(REALobject instance, REALobject p) {
  const CGSize size = SizeOf(instance);
  const CGAffineTransform t = ReadValue(p, CGAffineTransformIdentity);
  const CGSize mapped{t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height};
  return NewSize(mapped);
}

// ---------------------------------------------------------------------------
// Shared methods.

REALobject getCGSizeZero() { return NewSize(CGSizeZero); }

// ---------------------------------------------------------------------------
// Properties, through the class record's forSystemUse.

double rsGetWidth(REALobject instance, int64_t) {
  return GetField(instance, CGSizeClass, kWidth, kNoSize.width);
}
double rsGetHeight(REALobject instance, int64_t) {
  return GetField(instance, CGSizeClass, kHeight, kNoSize.height);
}
void rsSetWidth(REALobject instance, int64_t, double value) {
  SetField(instance, CGSizeClass, kWidth, value);
}
void rsSetHeight(REALobject instance, int64_t, double value) {
  SetField(instance, CGSizeClass, kHeight, value);
}

// clang-format off
REALmethodDefinition CGSizeMethods[] = {
  {.function = AsREALproc(ConstructorPtr),               .declaration = "Constructor(p as Ptr)",                                        .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorCopy),              .declaration = "Constructor(source as CGSizeVOK)",                             .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorSize),              .declaration = "Constructor(width as double, height as double)",               .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorNull),              .declaration = "Constructor",                                                  .mFlags = kMethodFlags},
  {.function = AsREALproc(CGSizeBinary),                 .declaration = "Binary as MemoryBlock",                                        .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGSizeEqualToSize),          .declaration = "Equal(p as CGSizeVOK) as boolean",                             .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGSizeApplyAffineTransform), .declaration = "ApplyAffineTransform(p as CGAffineTransformVOK) as CGSizeVOK", .mFlags = kMethodFlags},
};

REALmethodDefinition CGSizeSharedMethods[] = {
  {.function = AsREALproc(getCGSizeZero),                .declaration = "Zero as CGSizeVOK",                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(MakeCGSize),                   .declaration = "Make(width as double, height as double) as CGSizeVOK",         .mFlags = kMethodFlags},
};

REALproperty CGSizeProperties[] = {
  {.name = "Width",  .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetWidth),  .setter = AsREALproc(rsSetWidth)},
  {.name = "Height", .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetHeight), .setter = AsREALproc(rsSetHeight)},
};
// clang-format on

}  // namespace

REALobject MakeCGSize(double width, double height) { return NewSize(CGSize{width, height}); }

REALclassDefinition CGSizeClass = {
    .version = kCurrentREALControlVersion,
    .name = kSizeClassName,
    .dataSize = sizeof(CGSize),
    .properties = CGSizeProperties,
    .propertyCount = std::size(CGSizeProperties),
    .methods = CGSizeMethods,
    .methodCount = std::size(CGSizeMethods),
    .mFlags = kREALConsoleSafe,
    .sharedMethods = CGSizeSharedMethods,
    .sharedMethodCount = std::size(CGSizeSharedMethods),
};
