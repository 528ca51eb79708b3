// Registration of classes and of the global functions, with the definition
// checks and flag rules applied on the way to the host.
#pragma once

#include <cstdint>

#include "plugin_sdk.h"

void MyREALRegisterClass(REALclassDefinition* record);
void RegisterGlobalFunctions();

// Definition consistency checks: each fault is one log line; nothing changes.
void CheckMethods(const char* owner, const REALmethodDefinition* methods, uint64_t count);
void CheckProperties(const char* owner, const REALproperty* properties, uint64_t count);
void CheckConstants(const char* owner, const REALconstant* constants, uint64_t count);
void CheckClass(const REALclassDefinition* record);
void CheckPropertyOffsets(const REALclassDefinition* record);
void CheckModule(const REALmoduleDefinition* module);
void CheckGlobalMethod(const REALmethodDefinition* method);

// Flags adapted to the loading host (rbversion).
uint32_t ApplyFlagRule(uint32_t flags);
void FixFlags(REALmethodDefinition* methods, int64_t count);
void FixFlags(REALproperty* properties, int64_t count);
void ReportConsoleSafety(const REALclassDefinition* record);
void ReportConsoleSafety(const REALmoduleDefinition* module);
