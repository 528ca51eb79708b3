// What the call-test plug-in's functions noted about their last call; the
// plug-in exports one as CallsLast.
#pragma once

#include "plugin_sdk.h"

struct CallsRecord {
  int64_t calls;  // constructors and Refill count themselves
  REALobject self;
  double d[2];
  int64_t i[2];
  uint8_t b[2];
  void* p;
  REALobject o;
  REALstring s;
};
