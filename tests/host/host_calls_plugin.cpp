// A small plug-in for the host's call tests: every calling shape the host
// plays (methods, overloads, byref, constructors, shared and global methods,
// module and instance properties, direct field access), with functions that
// note what they received in CallsLast, which the tests read through
// Host::symbol.
#include <cstring>
#include <iterator>

#include "host_calls_record.h"
#include "plugin_sdk.h"

extern "C" {
// C linkage and default visibility keep the plain name exported, so that a lookup by symbol name
// finds it. Fields keep their last values until another call writes them, so a test should read
// them right after the call it checks.
__attribute__((visibility("default"))) CallsRecord CallsLast;
}

namespace {

// Null until REALPluginMain stores the host's resolver; Entry answers null until then.
REALResolver gResolver;
uint8_t gSwitch;

// Looks up a host function by name and gives null if there is no resolver or the resolver returns
// null, so callers test the result before calling it. The cast is unchecked: Proc has to match the
// function's real signature.
template <class Proc>
Proc Entry(const char* name) {
  return reinterpret_cast<Proc>(gResolver ? gResolver(name) : nullptr);
}

// The unary plus turns a lambda into a plain function pointer, which works only without captures.
// The signature is lost in the cast, so each lambda must agree with the declaration text beside
// it.
template <class F>
REALproc Fn(F f) {
  return reinterpret_cast<REALproc>(+f);
}

// The order of the fields is fixed by shapeProperties, whose direct-access entries give byte
// offsets: x at 0, n at 8, flag at 16 and, after seven bytes of padding, link at 24. Move a field
// and its param must change with it.
struct Shape {
  double x = 0;
  int64_t n = 0;
  uint8_t flag = 0;
  uint8_t pad[7] = {};
  REALobject link = nullptr;
};
// 8 + 8 + 1 + 7 + 8 = 32, which holds with 8-byte pointers.
static_assert(sizeof(Shape) == 32);

// An instance's data follows the object header. self must not be null, as the sum would then be a
// small invalid address; functions that can run on Nil test self first.
Shape* Data(REALobject self) {
  return reinterpret_cast<Shape*>(reinterpret_cast<char*>(self) + kREALObjectHeaderSize);
}

// Called by the constructors and Refill only. The Pick overloads record their arguments without
// raising the count.
void Note(REALobject self) {
  ++CallsLast.calls;
  CallsLast.self = self;
}

// Gives null if the entry is missing or the host creates nothing. Otherwise the whole Shape is
// assigned, so n, flag and link start at zero.
REALobject NewShape(double x) {
  auto newInstance = Entry<PluginNewInstanceProc>("PluginNewInstance");
  REALobject object = newInstance ? newInstance("CallsShape") : nullptr;
  if (object) *Data(object) = Shape{.x = x};
  return object;
}

REALmethodDefinition shapeMethods[] = {
    {.function = Fn([](REALobject self) {
       Note(self);
       *Data(self) = Shape{};
     }),
     .declaration = "Constructor"},
    {.function = Fn([](REALobject self, double x) {
       Note(self);
       *Data(self) = Shape{.x = x};
     }),
     .declaration = "Constructor(x as double)"},
    {.function = Fn([](REALobject self, REALobject source) {
       // Only x is taken from the source, and a Nil source gives 0; n, flag and link are reset,
       // not copied.
       Note(self);
       *Data(self) = Shape{.x = source ? Data(source)->x : 0};
     }),
     .declaration = "Constructor(source as CallsShape)"},
    {.function = Fn([](REALobject self, void* p) {
       Note(self);
       *Data(self) = Shape{};
       // A null pointer leaves x at 0. memcpy lets p have any alignment.
       if (p) std::memcpy(&Data(self)->x, p, sizeof(double));
     }),
     .declaration = "Constructor(p as Ptr)"},

    // Each Pick answers its own number.
    {.function = Fn([](REALobject, double a) -> int64_t { return CallsLast.d[0] = a, 1; }),
     .declaration = "Pick(a as double) as integer"},
    {.function = Fn([](REALobject, int64_t a) -> int64_t { return CallsLast.i[0] = a, 2; }),
     .declaration = "Pick(a as integer) as integer"},
    {.function = Fn([](REALobject, uint8_t a) -> int64_t { return CallsLast.b[0] = a, 3; }),
     .declaration = "Pick(a as boolean) as integer"},
    {.function = Fn([](REALobject, REALobject a) -> int64_t { return CallsLast.o = a, 4; }),
     .declaration = "Pick(a as CallsShape) as integer"},
    {.function = Fn([](REALobject, void* a) -> int64_t { return CallsLast.p = a, 5; }),
     .declaration = "Pick(a as Ptr) as integer"},
    {.function = Fn([](REALobject, REALstring a) -> int64_t { return CallsLast.s = a, 6; }),
     .declaration = "Pick(a as String) as integer"},
    {.function = Fn([](REALobject, double a, int64_t b) -> int64_t {
       // This overload and the next fill the same two slots, so only the answer, 7 or 8, tells
       // which argument order was chosen.
       CallsLast.d[0] = a;
       CallsLast.i[0] = b;
       return 7;
     }),
     .declaration = "Pick(a as double, b as integer) as integer"},
    {.function = Fn([](REALobject, int64_t a, double b) -> int64_t {
       CallsLast.i[0] = a;
       CallsLast.d[0] = b;
       return 8;
     }),
     .declaration = "Pick(a as integer, b as double) as integer"},
    {.function = Fn([](REALobject, REALobject a) -> int64_t { return CallsLast.o = a, 9; }),
     .declaration = "pick(a as MemoryBlock) as integer"},

    {.function = Fn([](REALobject self) -> RBBoolean { return self == nullptr; }),
     .declaration = "IsNil as boolean"},
    {.function = Fn([](REALobject) -> REALstring {
       // The 10 is the length of "CallsShape" and must follow any change of the text.
       auto build = Entry<REALBuildStringProc>("REALBuildString");
       return build ? build("CallsShape", 10) : nullptr;
     }),
     .declaration = "Name as String"},
    // Like a geometry Divide: release what the variable held, put a new object there.
    {.function = Fn([](REALobject self, REALobject* slot, double x) {
       Note(self);
       // The old reference is given up before the new object is requested, so the variable ends as
       // Nil if NewShape fails.
       if (*slot) {
         if (auto unlock = Entry<REALUnlockObjectProc>("REALUnlockObject")) unlock(*slot);
         *slot = nullptr;
       }
       *slot = NewShape(x);
     }),
     .declaration = "Refill(byref slot as CallsShape, x as double)"},
};

// Shared functions receive no self; the first argument is already x.
REALmethodDefinition shapeSharedMethods[] = {
    {.function = Fn([](double x) { return NewShape(x); }), .declaration = "Make(x as double) as CallsShape"},
};

// For direct access, param is the offset into Shape. For accessor functions it is just a number
// handed to them, such as Scale's 7.
REALproperty shapeProperties[] = {
    {.name = "X", .type = "double", .getter = kREALDirectAccess, .setter = kREALDirectAccess, .param = 0},
    {.name = "N", .type = "integer", .getter = kREALDirectAccess, .setter = kREALDirectAccess, .param = 8},
    {.name = "Flag",
     .type = "boolean",
     .getter = kREALDirectAccess,
     .setter = kREALDirectAccess,
     .param = 16},
    {.name = "Link",
     .type = "CallsShape",
     .getter = kREALDirectAccess,
     .setter = kREALDirectAccess,
     .param = 24},
    // Scale is twice X, through accessor functions that note their parameter.
    {.name = "Scale",
     .type = "double",
     .getter = Fn([](REALobject self, int64_t param) -> double {
       // Getter and setter both note param in i[1]. Setting Scale to 10 stores x = 5 and reads
       // back 10; on Nil the getter answers -1 and the setter only notes its arguments.
       CallsLast.i[1] = param;
       return self ? 2 * Data(self)->x : -1;
     }),
     .setter = Fn([](REALobject self, int64_t param, double value) {
       CallsLast.i[1] = param;
       CallsLast.d[1] = value;
       if (self) Data(self)->x = value / 2;
     }),
     .param = 7},
    {.name = "Serial", .type = "integer", .getter = Fn([](REALobject, int64_t) -> int64_t { return 42; })},
};

// Repeats a declaration of CallsShape with the answer 101 instead of 1, so the result shows
// whether the child's or the parent's version ran.
REALmethodDefinition childMethods[] = {
    {.function = Fn([](REALobject, double) -> int64_t { return 101; }),
     .declaration = "Pick(a as double) as integer"},
};

REALclassDefinition shapeClass{
    .version = kCurrentREALControlVersion,
    .name = "CallsShape",
    .dataSize = sizeof(Shape),
    .properties = shapeProperties,
    .propertyCount = std::size(shapeProperties),
    .methods = shapeMethods,
    .methodCount = std::size(shapeMethods),
    .mFlags = kREALConsoleSafe,
    .sharedMethods = shapeSharedMethods,
    .sharedMethodCount = std::size(shapeSharedMethods),
};

// Defines one method and no constructors or properties; everything else has to be found through
// superName.
REALclassDefinition childClass{
    .version = kCurrentREALControlVersion,
    .name = "CallsChild",
    .superName = "CallsShape",
    .dataSize = sizeof(Shape),
    .methods = childMethods,
    .methodCount = std::size(childMethods),
    .mFlags = kREALConsoleSafe,
};

// No constructor at all.
REALclassDefinition bareClass{.version = kCurrentREALControlVersion, .name = "CallsBare", .dataSize = 16};

// Module functions take no self either, so n is the first argument.
REALmethodDefinition moduleMethods[] = {
    {.function = Fn([](int64_t n) -> int64_t { return 2 * n; }),
     .declaration = "Twice(n as integer) as integer"},
};

// Shaped like a hidden Debugging switch: getter() and setter(value), one byte.
REALproperty moduleProperties[] = {
    {.name = "Switch",
     .type = "Boolean",
     .getter = Fn([]() -> RBBoolean { return gSwitch; }),
     .setter = Fn([](RBBoolean value) {
       // The value is noted as it arrived, then reduced to 0 or 1: passing 5 leaves 5 in b[1] and
       // makes the getter answer 1.
       CallsLast.b[1] = value;
       gSwitch = value != 0;
     })},
    {.name = "Version", .type = "integer", .getter = Fn([]() -> int64_t { return 3; })},
};

REALmoduleDefinition module{
    .version = kCurrentREALControlVersion,
    .name = "CallsModule",
    .methods = moduleMethods,
    .methodCount = std::size(moduleMethods),
    .properties = moduleProperties,
    .propertyCount = std::size(moduleProperties),
};

// The order of the operands shows in the result.
REALmethodDefinition globalMethod{.function = Fn([](double a, double b) { return a - b; }),
                                  .declaration = "CallsGlobal(a as double, b as double) as double"};

}  // namespace

// The resolver must be stored first, since each Entry call below depends on it. An entry the host
// does not offer skips that registration and the rest go on.
extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  gResolver = resolver;
  if (auto registerClass = Entry<PluginRegisterClassProc>("PluginRegisterClass")) {
    // CallsShape is registered before CallsChild, which names it as its superclass. The
    // definitions are static objects, so their addresses stay valid after this function returns.
    for (REALclassDefinition* definition : {&shapeClass, &childClass, &bareClass}) registerClass(definition);
  }
  if (auto registerModule = Entry<PluginRegisterModuleProc>("PluginRegisterModule")) registerModule(&module);
  if (auto registerMethod = Entry<PluginRegisterMethodProc>("PluginRegisterMethod"))
    registerMethod(&globalMethod);
}
