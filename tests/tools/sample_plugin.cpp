// A small plug-in that is not Quarvelind, so that plughost's tests cover
// what Quarvelind does not register: overloads that tie, a subclass that
// overrides, a property the host reads directly, String and Integer
// results, operators, an exception of another class, per-method globals,
// a String converted by the host, and two methods that get references
// wrong on purpose for --ledger.
#include <cstring>
#include <iterator>

#include "plugin_sdk.h"

namespace {

// Registers two classes, Shape and Square, and a few global functions with a plug-in host that
// calls REALPluginMain once it has a resolver to pass. That resolver is kept in gResolve, and the
// other functions reach the host through Entry, which asks it for an entry point by name. An
// instance method gets its object as self and finds the Shape struct behind the object's header
// through Data or Of; those that return a new object build it with Make. The tables lower down
// pair each function with the declaration the host is given.
REALResolver gResolve = nullptr;

// The cast to Proc is unchecked, so the type must match the named entry. The result is nullptr
// before gResolve is set or when the resolver has no such name, and callers test for that.
template <class Proc>
Proc Entry(const char* name) {
  return gResolve ? reinterpret_cast<Proc>(gResolve(name)) : nullptr;
}

struct Shape {
  int64_t sides;
  double size;
};

// The fields start kREALObjectHeaderSize bytes into the object. There is no null check here: self
// must be a real object whose class reserved sizeof(Shape) bytes through dataSize.
Shape* Data(REALobject self) {
  return reinterpret_cast<Shape*>(reinterpret_cast<char*>(self) + kREALObjectHeaderSize);
}

// Overwrites the new object's fields whole, so whatever values it started with do not matter. The
// reference passes to the caller; nullptr means the entry was missing or the host made no object.
REALobject Make(const char* cls, Shape value) {
  auto make = Entry<PluginNewInstanceProc>("PluginNewInstance");
  REALobject object = make ? make(cls) : nullptr;
  if (object) *Data(object) = value;
  return object;
}

// A null object reads as no sides and size 0, so operators given Nil as an operand still compute a
// result.
Shape Of(REALobject self) { return self ? *Data(self) : Shape{0, 0}; }

void Constructor(REALobject self) { *Data(self) = Shape{3, 1.0}; }
void ConstructorSides(REALobject self, RBInteger sides) { *Data(self) = Shape{sides, 1.0}; }
RBInteger Corners(REALobject self) { return Of(self).sides; }
// Ignores the stored sides, so the answer shows which Corners ran: 4 even where the field holds 3.
RBInteger SquareCorners(REALobject) { return 4; }
REALobject Scaled(REALobject self, double by) {
  const Shape s = Of(self);
  return Make("Shape", Shape{s.sides, s.size * by});
}
// Pick(1, 1) fits this and the next overload equally well, with one integer widened to double in
// each. The results 1 and 2 tell which was chosen.
RBInteger PickIntegerDouble(REALobject, RBInteger, double) { return 1; }
RBInteger PickDoubleInteger(REALobject, double, RBInteger) { return 2; }
REALstring Name(REALobject self) {
  auto build = Entry<REALBuildStringProc>("REALBuildString");
  // Goes by the sides field, not the class: a Shape with 4 sides is also named "square".
  const char* text = Of(self).sides == 4 ? "square" : "shape";
  return build ? build(text, static_cast<int32_t>(std::strlen(text))) : nullptr;
}
// Adds the sides but keeps the left operand's size: 3 sides of size 2 plus 4 sides of size 5 gives
// 7 sides of size 2.
REALobject Add(REALobject self, REALobject other) {
  return Make("Shape", Shape{Of(self).sides + Of(other).sides, Of(self).size});
}
// Only the right-hand form: "2 * shape" works, "shape * 2" does not.
REALobject MultiplyRight(REALobject self, double factor) {
  return Make("Shape", Shape{Of(self).sides, Of(self).size * factor});
}
// Orders by sides alone, so shapes of different size can be equal. Comparing instead of
// subtracting avoids overflow.
RBInteger Compare(REALobject self, REALobject other) {
  const int64_t a = Of(self).sides, b = Of(other).sides;
  return a < b ? -1 : a > b ? 1 : 0;
}
// The unnamed integer is the getter's extra parameter, unused here; it must stay in the signature.
double Area(REALobject self, RBInteger) { return Of(self).size * Of(self).size; }

// Makes an object and keeps its reference: a leak.
RBInteger Leak(REALobject) {
  Make("Shape", Shape{1, 1});
  return 7;
}

// Releases the one reference it holds twice.
void Overrelease(REALobject) {
  REALobject object = Make("Shape", Shape{1, 1});
  auto unlock = Entry<REALUnlockObjectProc>("REALUnlockObject");
  if (object && unlock) {
    unlock(object);
    unlock(object);
  }
}

void Fail(RBInteger code) {
  auto make = Entry<PluginNewInstanceProc>("PluginNewInstance");
  auto build = Entry<REALBuildStringProc>("REALBuildString");
  auto setString = Entry<REALSetPropValueStringProc>("REALSetPropValueString");
  auto setInteger = Entry<REALSetPropValueIntegerProc>("REALSetPropValueInteger");
  auto raise = Entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException");
  auto unlock = Entry<REALUnlockObjectProc>("REALUnlockObject");
  auto unlockString = Entry<REALUnlockStringProc>("REALUnlockString");
  // Every entry is checked before anything is made, so returning here leaves no object or string
  // to release.
  if (!make || !build || !setString || !setInteger || !raise || !unlock || !unlockString) return;
  REALobject exception = make("OutOfBoundsException");
  REALstring message = build("sample failure", 14);
  setString(exception, "Message", message);
  setInteger(exception, "ErrorNumber", code);
  raise(exception);
  // The references made above are given up only after raise, the last use of the exception here.
  unlock(exception);
  unlockString(message);
}

RBInteger Twice(RBInteger x) { return 2 * x; }
// The text converted to UTF-8 by the host's own converter, from whatever
// encoding it carries.
REALstring ToUtf8(REALstring text) {
  auto convert = Entry<REALConvertStringProc>("REALConvertString");
  return convert && text ? convert(text, kREALTextEncodingUTF8) : nullptr;
}
// Declared with types a script host may not pass: a Color and an Int32.
int32_t Shade(uint32_t color) { return static_cast<int32_t>(color & 0xFF); }

REALattribute shapeAttributes[] = {{.name = "Description", .value = "a sample class"}};

// Erases the function's type, so the compiler cannot check it against the declaration; the two
// must be kept in step by hand. Instance methods take self first, which the declaration leaves
// out, while shared and global ones have no such parameter.
template <class Function>
REALmethodDefinition Row(Function function, const char* declaration) {
  return {.function = reinterpret_cast<REALproc>(function), .declaration = declaration, .mFlags = 4};
}

REALmethodDefinition shapeMethods[] = {
    Row(Constructor, "Constructor"),
    Row(ConstructorSides, "Constructor(sides as integer)"),
    Row(Corners, "Corners as integer"),
    Row(Scaled, "Scaled(by as double) as Shape"),
    Row(PickIntegerDouble, "Pick(a as integer, b as double) as integer"),
    Row(PickDoubleInteger, "Pick(a as double, b as integer) as integer"),
    Row(Name, "Name as String"),
    Row(Add, "Operator_Add(other as Shape) as Shape"),
    Row(MultiplyRight, "Operator_MultiplyRight(factor as double) as Shape"),
    Row(Compare, "Operator_Compare(other as Shape) as integer"),
    Row(Leak, "Leak as integer"),
    Row(Overrelease, "Overrelease"),
};

REALmethodDefinition shapeSharedMethods[] = {
    Row(Fail, "Fail(code as integer = 42)"),
};

// Sides has no accessor functions; its param of 0 equals the offset of sides, the first field of
// Shape. Area has a getter and no setter.
REALproperty shapeProperties[] = {
    {.name = "Sides",
     .type = "integer",
     .flags = 6,
     .getter = kREALDirectAccess,
     .setter = kREALDirectAccess,
     .param = 0},
    {.name = "Area", .type = "double", .flags = 6, .getter = reinterpret_cast<REALproc>(Area)},
};

REALconstant shapeConstants[] = {{.declaration = "kTriangle = 3"}};
REALevent shapeEvents[] = {{.declaration = "Changed(sides as integer)"}};

REALclassDefinition shapeClass = {
    .version = kCurrentREALControlVersion,
    .name = "Shape",
    .dataSize = sizeof(Shape),
    .properties = shapeProperties,
    .propertyCount = std::size(shapeProperties),
    .methods = shapeMethods,
    .methodCount = std::size(shapeMethods),
    .events = shapeEvents,
    .eventCount = std::size(shapeEvents),
    .attributes = shapeAttributes,
    .attributeCount = std::size(shapeAttributes),
    .constants = shapeConstants,
    .constantCount = std::size(shapeConstants),
    .mFlags = 4,
    .sharedMethods = shapeSharedMethods,
    .sharedMethodCount = std::size(shapeSharedMethods),
};

REALmethodDefinition squareMethods[] = {
    Row(SquareCorners, "Corners as integer"),
};

REALclassDefinition squareClass = {
    .version = kCurrentREALControlVersion,
    .name = "Square",
    .superName = "Shape",
    .dataSize = sizeof(Shape),
    .methods = squareMethods,
    .methodCount = std::size(squareMethods),
    .mFlags = 4,
};

// SampleBroken is broken on purpose: no function, and a declaration that
// does not parse.
REALmethodDefinition globals[] = {
    Row(Twice, "SampleTwice(x as integer) as integer"),
    Row(ToUtf8, "SampleToUtf8(s as String) as String"),
    Row(Shade, "SampleShade(c as Color) as Int32"),
    {.declaration = "SampleBroken(x as) as integer", .mFlags = 4},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolve) {
  // Must come first: until it is set, Entry returns nullptr and every registration below would be
  // skipped.
  gResolve = resolve;
  if (auto version = Entry<RegisterPluginVersionProc>("RegisterPluginVersion"))
    version(kCurrentREALControlVersion);
  if (auto registerClass = Entry<PluginRegisterClassProc>("PluginRegisterClass")) {
    // Shape goes before Square, which names it as its superName.
    registerClass(&shapeClass);
    registerClass(&squareClass);
  }
  if (auto registerMethod = Entry<PluginRegisterMethodProc>("PluginRegisterMethod"))
    for (REALmethodDefinition& method : globals) registerMethod(&method);
}
