// Placeholder until the unit is written.
#include "exceptions.h"

void RaiseException(const char*, const char*) {}
void RaiseRuntimeException(const std::exception&) {}
