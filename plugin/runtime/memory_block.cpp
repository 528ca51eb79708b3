// Placeholder until the unit is written.
#include "memory_block.h"

REALmemoryBlock REALBuildMemoryblock(const void*, int64_t) { return nullptr; }
void REALNewMemoryBlockWork(void*) {}
