// Diagnostics: one switch for the optional lines, one function for every line.
#pragma once

#include <cstdint>

#include "plugin_sdk.h"

// Off until the entry reads VOKDEBUG or host code sets "Debugging"; a plain
// byte, read and written only on the host's calling thread.
extern uint8_t DebuggingEnabled;

inline constexpr const char kLogPrefix[] = "VOK Debug: ";

// Formats into a 4096-byte stack buffer (cut at 4095 bytes) and writes it
// to the system log as one line. Never looks at the switch.
void LogMessageX(const char* format, ...) __attribute__((format(printf, 1, 2)));

RBBoolean getDebugging();
void setDebugging(RBBoolean value);
