// Placeholder until the unit is written.
#include "strings.h"

REALstring CString2RB(const char*, uint32_t) { return nullptr; }
REALstring CString2RBWithLength(const char*, uint64_t, uint32_t) { return nullptr; }
REALstring REALBuildUnicodeStringUTF16(const void*, int64_t) { return nullptr; }
