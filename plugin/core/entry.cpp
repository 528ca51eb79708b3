// The plug-in's one export: binds to the host, learns its version and
// registers the geometry classes and the global functions.
#include <cstdlib>
#include <initializer_list>

#include "geometry/classes.h"
#include "core/host_entries.h"
#include "runtime/log.h"
#include "core/plugin_state.h"
#include "core/registration.h"

namespace {

constexpr const char kPartName[] = "Quarvelind";

bool EqualsIgnoringCase(const char* text, const char* word) {
  for (; *text && *word; ++text, ++word) {
    const char a = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (a != *word) return false;
  }
  return *text == *word;
}

// VOKDEBUG asks for diagnostics with "1", "true" or "yes", in any letter case.
bool EnvironmentAsksForDiagnostics() {
  const char* value = std::getenv("VOKDEBUG");
  if (!value) return false;
  for (const char* word : {"1", "true", "yes"}) {
    if (EqualsIgnoringCase(value, word)) return true;
  }
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolver) {
  // The host calls this once. Should it call again after the plug-in has
  // bound to a host, the records it was given stay as they are.
  static bool bound = false;
  if (bound) return;

  gResolver = resolver;
  if (auto getVersion = REALGetRBVersionEntry::LookUp()) rbversion = getVersion();
  CurrentREALControlVersion = DefinitionVersionFor(rbversion);
  if (!gResolver) return;
  bound = true;

  if (auto registerVersion = RegisterPluginVersionEntry::LookUp()) registerVersion(CurrentREALControlVersion);
  gpartname = kPartName;

  if (EnvironmentAsksForDiagnostics()) DebuggingEnabled = 1;
  if (DebuggingEnabled && !REALinRuntime()) {
    LogMessageX("Loading %s in Xojo %f and plugin SDK version %d...", gpartname, rbversion,
                static_cast<int>(CurrentREALControlVersion));
  }
  for (const char* c = gpartname; *c; ++c) {
    if (*c == ' ')
      LogMessageX("%s%s %s", kLogPrefix, "Warning: plugin name containts space character", gpartname);
  }

  MyREALRegisterClass(&CGPointClass);
  MyREALRegisterClass(&CGSizeClass);
  MyREALRegisterClass(&CGAffineTransformClass);
  MyREALRegisterClass(&CGRectClass);
  RegisterGlobalFunctions();
}
