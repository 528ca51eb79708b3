// Host strings built from the plug-in's zero-terminated byte strings.
#pragma once

#include <cstdint>

#include "plugin_sdk.h"

// A host string of text labelled by encoding, chosen by code and host version; or nil.
REALstring CString2RB(const char* text, uint32_t encoding);

// CString2RB for text whose length up to its terminating zero is already
// known; CString2RB measures and calls this.
REALstring CString2RBWithLength(const char* text, uint64_t length, uint32_t encoding);

// A host string from UTF-16 bytes, handed back converted to UTF-8; or nil.
REALstring REALBuildUnicodeStringUTF16(const void* data, int64_t count);
