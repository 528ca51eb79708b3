// Placeholder until the unit is written.
#include "log.h"

uint8_t DebuggingEnabled = 0;
void LogMessageX(const char*, ...) {}
RBBoolean getDebugging() { return DebuggingEnabled; }
void setDebugging(RBBoolean value) { DebuggingEnabled = value ? 1 : 0; }
