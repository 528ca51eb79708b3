// A small plug-in for the host's own tests. It counts its loads in a plain
// static (a fresh copy of the library starts again at 0), notes what the host
// answered at start-up, writes one line to standard error, and registers one
// class (a method with an overload, a direct-access property, a property with
// accessors, a shared method), a module allocated once and never freed, and
// a global method. The tests read its notes through Host::symbol.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "plugin_sdk.h"

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int loads = 0;
REALResolver resolver = nullptr;
double hostVersion = -1;
int inRuntime = -1;

template <class Proc>
Proc Entry(const char* name) {
  return reinterpret_cast<Proc>(resolver ? resolver(name) : nullptr);
}

template <class F>
REALproc Fn(F f) {
  return reinterpret_cast<REALproc>(f);
}

struct Sample {
  double value;
  int64_t count;
};

Sample* Data(REALobject self) {
  return reinterpret_cast<Sample*>(reinterpret_cast<char*>(self) + kREALObjectHeaderSize);
}

void SetValue(REALobject self, double value) { Data(self)->value = value; }
void Scale(REALobject self, double factor) { Data(self)->value *= factor; }
void Scale2(REALobject self, double x, double y) { Data(self)->value *= x * y; }
int64_t GetCount(REALobject self, int64_t) { return Data(self)->count; }
void SetCount(REALobject self, int64_t, int64_t count) { Data(self)->count = count; }

REALobject Make(double value) {
  auto newInstance = Entry<PluginNewInstanceProc>("PluginNewInstance");
  REALobject object = newInstance ? newInstance("SampleVOK") : nullptr;
  if (object) *Data(object) = Sample{value, 0};
  return object;
}

double Twice(double value) { return 2 * value; }
double Half(double value) { return value / 2; }

REALmethodDefinition methods[] = {
    {.function = Fn(SetValue), .declaration = "SetValue(v as double)"},
    {.function = Fn(Scale), .declaration = "Scale(factor as double)"},
    {.function = Fn(Scale2), .declaration = "Scale(x as double, y as double)"},
};

REALmethodDefinition sharedMethods[] = {
    {.function = Fn(Make), .declaration = "Make(v as double) as SampleVOK"},
};

REALproperty properties[] = {
    {.name = "Value",
     .type = "double",
     .getter = kREALDirectAccess,
     .setter = kREALDirectAccess,
     .param = offsetof(Sample, value)},
    {.name = "Count", .type = "Integer", .getter = Fn(GetCount), .setter = Fn(SetCount)},
};

REALclassDefinition sampleClass = {
    .version = kCurrentREALControlVersion,
    .name = "SampleVOK",
    .dataSize = sizeof(Sample),
    .properties = properties,
    .propertyCount = std::size(properties),
    .methods = methods,
    .methodCount = std::size(methods),
    .sharedMethods = sharedMethods,
    .sharedMethodCount = std::size(sharedMethods),
};

REALmethodDefinition halfMethod = {.function = Fn(Half), .declaration = "SampleHalf(v as double) as double"};

REALmethodDefinition moduleMethods[] = {
    {.function = Fn(Twice), .declaration = "SampleTwice(v as double) as double"},
};

// The host keeps the record while the library is loaded.
REALmoduleDefinition module = {
    .version = kCurrentREALControlVersion,
    .name = "SampleGlobals",
    .methods = moduleMethods,
    .methodCount = std::size(moduleMethods),
};

void RegisterModule() {
  if (auto registerModule = Entry<PluginRegisterModuleProc>("PluginRegisterModule")) registerModule(&module);
}

}  // namespace

SAMPLE_EXPORT void REALPluginMain(REALResolver r) {
  ++loads;
  resolver = r;
  const char* vokdebug = std::getenv("VOKDEBUG");
  std::fprintf(stderr, "sample: load %d, VOKDEBUG %s\n", loads, vokdebug ? vokdebug : "unset");
  if (!r) return;
  if (auto version = Entry<REALGetRBVersionProc>("REALGetRBVersion")) hostVersion = version();
  if (auto registerVersion = Entry<RegisterPluginVersionProc>("RegisterPluginVersion"))
    registerVersion(kCurrentREALControlVersion);
  if (auto runtime = Entry<REALinRuntimeProc>("REALinRuntime")) inRuntime = runtime();
  if (auto registerClass = Entry<PluginRegisterClassProc>("PluginRegisterClass")) registerClass(&sampleClass);
  RegisterModule();
  if (auto registerMethod = Entry<PluginRegisterMethodProc>("PluginRegisterMethod")) registerMethod(&halfMethod);
}

SAMPLE_EXPORT int SampleLoads() { return loads; }
SAMPLE_EXPORT REALResolver SampleResolver() { return resolver; }
SAMPLE_EXPORT double SampleHostVersion() { return hostVersion; }
SAMPLE_EXPORT int SampleInRuntime() { return inRuntime; }
SAMPLE_EXPORT REALclassDefinition* SampleClass() { return &sampleClass; }
SAMPLE_EXPORT void SampleRegisterAgain() {
  if (auto registerClass = Entry<PluginRegisterClassProc>("PluginRegisterClass")) registerClass(&sampleClass);
}
