// CGAffineTransformVOK: a CoreGraphics affine transform, a, b, c, d, tx, ty,
// which maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty). A nil instance or a
// nil transform argument counts as CGAffineTransformIdentity, read afresh at
// each use. Operations that yield a transform read their operands, call
// CoreGraphics and only then ask the host for the result object.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "geometry/classes.h"
#include "geometry/fixed_format.h"
#include "runtime/host_strings.h"
#include "geometry/value_class.h"

namespace {

// Used both for the class record and for the result objects made by NewTransform, which keeps the
// two names the same; the declaration strings repeat it as text.
constexpr const char* kTransformClassName = "CGAffineTransformVOK";
constexpr uint32_t kMethodFlags = kREALConsoleSafe;
constexpr uint32_t kPropertyFlags = 0x6;

// The fallback is the identity and not zeros, because a transform of zeros would send every finite
// point to 0, 0. The value is a copy, independent of the object afterwards.
CGAffineTransform TransformOf(REALobject object) { return ReadValue(object, CGAffineTransformIdentity); }

// Each operation result is a new object, so Scale, Rotate and the others leave the instance as it
// was and can be chained.
REALobject NewTransform(const CGAffineTransform& t) { return NewValueObject(kTransformClassName, t); }

// "[%f %f %f %f %f %f]" in a 200-byte buffer, cut after 199 characters, in
// the C locale's notation whatever locale the application runs under. A nil
// handle shows the identity, as every other method counts it.
REALstring TextForm(REALobject instance) {
  const CGAffineTransform t = TransformOf(instance);
  // The array order is the order in the text. The identity reads "[1.000000 0.000000 0.000000
  // 1.000000 0.000000 0.000000]", 55 characters long.
  const double fields[] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
  // Ordinary values fit easily, but a double can need over 300 characters in this notation. A
  // field of 1e300 alone fills the buffer, and the text then ends without its closing bracket.
  char text[200] = {};
  // Passing the full 200 leaves room for the terminating zero, which CString2RB needs to find the
  // end. The returned length is not needed for that reason.
  FormatFixedList(text, sizeof text, fields);
  // The text holds only digits, signs, points, blanks, brackets and the letters of inf and nan,
  // all plain ASCII, so this encoding represents it exactly.
  return CString2RB(text, kREALTextEncodingWindowsLatin1);
}

// ---------------------------------------------------------------------------
// Constructors and Binary.

void rbCGAffineTransformIdentity(REALobject instance) { WriteValue(instance, CGAffineTransformIdentity); }

// The defaults of 0.0 for tx and ty stand in the declaration string in the method table; this
// function itself takes all six values.
void rbCGAffineTransformMake(REALobject instance, double a, double b, double c, double d, double tx,
                             double ty) {
  WriteValue(instance, CGAffineTransformMake(a, b, c, d, tx, ty));
}

void CopyConstructor(REALobject instance, REALobject transform) {
  // A nil argument yields an identity transform, the same result as the constructor without
  // parameters.
  WriteValue(instance, TransformOf(transform));
}

void ConstructorPtr(REALobject instance, const void* p) {
  // The template argument settles what is read: a CGAffineTransform, six doubles in the order a,
  // b, c, d, tx, ty.
  ConstructValueFromPtr<CGAffineTransform>(instance, p);
}

REALmemoryBlock CGAffineTransformBinary(REALobject instance) {
  // For a nil instance the data is that of the identity, 1, 0, 0, 1, 0, 0, and not a run of zeros.
  return ValueBinary(instance, CGAffineTransformIdentity);
}

// Shares TextForm with the StringValue property, so an implicit conversion and the property give
// the same text.
REALstring Operator_Convert(REALobject instance) { return TextForm(instance); }

// ---------------------------------------------------------------------------
// Products. Concat(t1, t2) applies t1 first, so the host-code product x * y is
// Concat(x, y) whichever operand the host calls: Operator_Multiply on x with
// y, or Operator_MultiplyRight on y with x.

REALobject LeftMultiply3(REALobject instance, REALobject other) {
  // The instance is the left operand and acts first. With x scaling by 2 and y moving by 10, 0, x
  // * y takes the point 1, 0 to 2, 0 and then to 12, 0.
  return NewTransform(CGAffineTransformConcat(TransformOf(instance), TransformOf(other)));
}

REALobject RightMultiply3(REALobject instance, REALobject other) {
  // Here the instance is the right operand, so the arguments are swapped to keep the left one
  // first. Unswapped, the same example would move first and scale second, giving 22, 0 instead of
  // 12, 0.
  return NewTransform(CGAffineTransformConcat(TransformOf(other), TransformOf(instance)));
}

REALobject rbCGAffineTransformConcat(REALobject instance, REALobject t) {
  // The same order as Operator_Multiply: the instance first, then t. A nil t leaves the instance's
  // mapping as it is.
  return NewTransform(CGAffineTransformConcat(TransformOf(instance), TransformOf(t)));
}

// ---------------------------------------------------------------------------
// The other CoreGraphics operations; Scale, Translate and Rotate apply the new
// step to points before the instance's transform.

RBBoolean rbCGAffineTransformIsIdentity(REALobject instance) {
  // The test is for exact values, so a transform that is rotated and rotated back may answer false
  // because of rounding. A nil instance answers true.
  return CGAffineTransformIsIdentity(TransformOf(instance));
}

RBBoolean rbCGAffineTransformEqualToTransform(REALobject instance, REALobject t) {
  // Nil on either side stands for the identity, so an identity instance equals nil. The fields are
  // compared without tolerance.
  return CGAffineTransformEqualToTransform(TransformOf(instance), TransformOf(t));
}

REALobject rbCGAffineTransformScale(REALobject instance, double sx, double sy) {
  // Scaling the translation 10, 0 by 2 gives 2, 0, 0, 2, 10, 0: the point 1, 0 goes to 2, 0 and
  // then to 12, 0. The instance's own tx and ty are not scaled.
  return NewTransform(CGAffineTransformScale(TransformOf(instance), sx, sy));
}

REALobject rbCGAffineTransformTranslate(REALobject instance, double tx, double ty) {
  // The new offset passes through the instance's matrix. Translating a scale of 2 by 10, 0 stores
  // tx = 10 * 2 = 20, so the point 1, 0 ends at (1 + 10) * 2 = 22.
  return NewTransform(CGAffineTransformTranslate(TransformOf(instance), tx, ty));
}

REALobject rbCGAffineTransformRotate(REALobject instance, double angle) {
  // The angle is in radians. The turn is about the origin of the untransformed coordinates, and
  // the instance's tx and ty stay as they are.
  return NewTransform(CGAffineTransformRotate(TransformOf(instance), angle));
}

// A singular transform comes back from CoreGraphics unchanged and is returned
// as it is.
REALobject rbCGAffineTransformInvert(REALobject instance) {
  // For 2, 0, 0, 2, 10, 0 the inverse is 0.5, 0, 0, 0.5, -5, 0, which takes 12 back to 12 * 0.5 -
  // 5 = 1. The result gives no sign that inversion failed, so a caller who needs to know checks
  // whether a*d - b*c is zero.
  return NewTransform(CGAffineTransformInvert(TransformOf(instance)));
}

// ---------------------------------------------------------------------------
// Shared methods.

REALobject getCGAffineTransformIdentity() { return NewTransform(CGAffineTransformIdentity); }

REALobject rbCGAffineTransformMakeF(double a, double b, double c, double d, double tx, double ty) {
  // Stores the same values as the six-parameter constructor, but as a shared method it has no
  // instance to fill and has to create the object.
  return NewTransform(CGAffineTransformMake(a, b, c, d, tx, ty));
}

REALobject rbCGAffineTransformMakeTranslation(double tx, double ty) {
  // Gives 1, 0, 0, 1, tx, ty. The instance method Translate is this transform placed before the
  // instance's own.
  return NewTransform(CGAffineTransformMakeTranslation(tx, ty));
}

REALobject rbCGAffineTransformMakeScale(double sx, double sy) {
  // Gives sx, 0, 0, sy, 0, 0. A factor of zero is accepted and makes a singular transform, which
  // Invert cannot undo.
  return NewTransform(CGAffineTransformMakeScale(sx, sy));
}

REALobject rbCGAffineTransformMakeRotation(double angle) {
  // Gives cos, sin, -sin, cos, 0, 0 for an angle in radians, so a quarter turn takes 1, 0 to 0, 1.
  // The double nearest pi/2 has a cosine of about 6e-17, so a and d need not be exactly 0 there.
  return NewTransform(CGAffineTransformMakeRotation(angle));
}

// ---------------------------------------------------------------------------
// Properties. The six doubles go through the class record's forSystemUse; a
// nil instance reads the identity's field and ignores a store.

constexpr size_t kA = offsetof(CGAffineTransform, a);
constexpr size_t kB = offsetof(CGAffineTransform, b);
constexpr size_t kC = offsetof(CGAffineTransform, c);
constexpr size_t kD = offsetof(CGAffineTransform, d);
// The translation comes after the four 8-byte matrix fields, hence 4 * 8 = 32 for tx and 40 for
// ty.
constexpr size_t kTX = offsetof(CGAffineTransform, tx);
constexpr size_t kTY = offsetof(CGAffineTransform, ty);
// The accessors below address doubles by these offsets. A CGFloat of another width, or fields in
// another order, fails to compile here instead of reading the wrong field.
static_assert(kA == 0 && kB == 8 && kC == 16 && kD == 24 && kTX == 32 && kTY == 40);

double rsGetA(REALobject instance, int64_t) {
  // The fallback is the matching identity field, here 1, so that a property read on nil agrees
  // with what the methods and the text show for nil.
  return GetField(instance, CGAffineTransformClass, kA, CGAffineTransformIdentity.a);
}
double rsGetB(REALobject instance, int64_t) {
  // Off the diagonal the identity holds 0, so nil reads 0 for B and C but 1 for A and D.
  return GetField(instance, CGAffineTransformClass, kB, CGAffineTransformIdentity.b);
}
double rsGetC(REALobject instance, int64_t) {
  return GetField(instance, CGAffineTransformClass, kC, CGAffineTransformIdentity.c);
}
double rsGetD(REALobject instance, int64_t) {
  return GetField(instance, CGAffineTransformClass, kD, CGAffineTransformIdentity.d);
}
double rsGetX(REALobject instance, int64_t) {
  // Serves the TX property: the name says X, but the offset is that of tx, the horizontal shift,
  // not a coordinate of a point.
  return GetField(instance, CGAffineTransformClass, kTX, CGAffineTransformIdentity.tx);
}
double rsGetY(REALobject instance, int64_t) {
  return GetField(instance, CGAffineTransformClass, kTY, CGAffineTransformIdentity.ty);
}
void rsSetA(REALobject instance, int64_t, double value) {
  // Replaces one field in place and leaves the other five alone. Unlike the operations, the
  // setters do change the instance, and storing a single field can make the transform singular.
  SetField(instance, CGAffineTransformClass, kA, value);
}
void rsSetB(REALobject instance, int64_t, double value) {
  SetField(instance, CGAffineTransformClass, kB, value);
}
void rsSetC(REALobject instance, int64_t, double value) {
  SetField(instance, CGAffineTransformClass, kC, value);
}
void rsSetD(REALobject instance, int64_t, double value) {
  SetField(instance, CGAffineTransformClass, kD, value);
}
void rsSetX(REALobject instance, int64_t, double value) {
  // Stores the final shift directly, without passing it through the matrix as Translate does: on a
  // scale of 2, setting TX to 10 moves points by 10, whereas Translate by 10 moves them by 20.
  SetField(instance, CGAffineTransformClass, kTX, value);
}
void rsSetY(REALobject instance, int64_t, double value) {
  SetField(instance, CGAffineTransformClass, kTY, value);
}

// The text is built anew at each read, so it reflects the fields as they are after any setter. The
// property table gives it no setter, which makes it read-only.
REALstring StringValue(REALobject instance, int64_t) { return TextForm(instance); }

// clang-format off
REALmethodDefinition CGAffineTransformMethods[] = {
  {.function = AsREALproc(rbCGAffineTransformIdentity),         .declaration = "Constructor",                                                                                                              .mFlags = kMethodFlags},
  {.function = AsREALproc(Operator_Convert),                    .declaration = "Operator_Convert as String",                                                                                               .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformMake),             .declaration = "Constructor(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as double = 0.0)",                  .mFlags = kMethodFlags},
  {.function = AsREALproc(CopyConstructor),                     .declaration = "Constructor(transform as CGAffineTransformVOK)",                                                                           .mFlags = kMethodFlags},
  {.function = AsREALproc(RightMultiply3),                      .declaration = "Operator_MultiplyRight(other as CGAffineTransformVOK) as CGAffineTransformVOK",                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(LeftMultiply3),                       .declaration = "Operator_Multiply(other as CGAffineTransformVOK) as CGAffineTransformVOK",                                                 .mFlags = kMethodFlags},
  {.function = AsREALproc(ConstructorPtr),                      .declaration = "Constructor(p as Ptr)",                                                                                                    .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformIsIdentity),       .declaration = "IsIdentity as boolean",                                                                                                    .mFlags = kMethodFlags},
  {.function = AsREALproc(CGAffineTransformBinary),             .declaration = "Binary as MemoryBlock",                                                                                                    .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformScale),            .declaration = "Scale(sx as double, sy as double) as CGAffineTransformVOK",                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformTranslate),        .declaration = "Translate(tx as double, ty as double) as CGAffineTransformVOK",                                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformRotate),           .declaration = "Rotate(angle as double) as CGAffineTransformVOK",                                                                          .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformInvert),           .declaration = "Invert as CGAffineTransformVOK",                                                                                           .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformConcat),           .declaration = "Concat(t as CGAffineTransformVOK) as CGAffineTransformVOK",                                                                .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformEqualToTransform), .declaration = "EqualToTransform(t as CGAffineTransformVOK) as boolean",                                                                   .mFlags = kMethodFlags},
};

// The defaults for tx and ty in Make repeat those of the constructor's declaration; the two
// strings are separate and have to be changed together.
REALmethodDefinition CGAffineTransformSharedMethods[] = {
  {.function = AsREALproc(getCGAffineTransformIdentity),        .declaration = "Identity as CGAffineTransformVOK",                                                                                         .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformMakeF),            .declaration = "Make(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as double = 0.0) as CGAffineTransformVOK", .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformMakeTranslation),  .declaration = "MakeTranslation(tx as double, ty as double) as CGAffineTransformVOK",                                                      .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformMakeScale),        .declaration = "MakeScale(sx as double, sy as double) as CGAffineTransformVOK",                                                            .mFlags = kMethodFlags},
  {.function = AsREALproc(rbCGAffineTransformMakeRotation),     .declaration = "MakeRotation(angle as double) as CGAffineTransformVOK",                                                                    .mFlags = kMethodFlags},
};

// The six numeric entries pair each letter with its own accessors. The strings and functions are
// matched only by their place in the row, so a swapped pair would still compile.
REALproperty CGAffineTransformProperties[] = {
  {.name = "A",           .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetA),      .setter = AsREALproc(rsSetA)},
  {.name = "B",           .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetB),      .setter = AsREALproc(rsSetB)},
  {.name = "C",           .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetC),      .setter = AsREALproc(rsSetC)},
  {.name = "D",           .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetD),      .setter = AsREALproc(rsSetD)},
  {.name = "TX",          .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetX),      .setter = AsREALproc(rsSetX)},
  {.name = "TY",          .type = "double", .flags = kPropertyFlags, .getter = AsREALproc(rsGetY),      .setter = AsREALproc(rsSetY)},
  {.name = "StringValue", .type = "String", .flags = kPropertyFlags, .getter = AsREALproc(StringValue), .setter = nullptr},
};
// clang-format on

}  // namespace

// dataSize reserves room for the whole CGAffineTransform in each instance, which the offsets above
// address. The accessors pass this record to GetField and SetField, and std::size keeps the counts
// in step with the tables.
REALclassDefinition CGAffineTransformClass = {
    .version = kCurrentREALControlVersion,
    .name = kTransformClassName,
    .dataSize = sizeof(CGAffineTransform),
    .properties = CGAffineTransformProperties,
    .propertyCount = std::size(CGAffineTransformProperties),
    .methods = CGAffineTransformMethods,
    .methodCount = std::size(CGAffineTransformMethods),
    .mFlags = kREALConsoleSafe,
    .sharedMethods = CGAffineTransformSharedMethods,
    .sharedMethodCount = std::size(CGAffineTransformSharedMethods),
};
