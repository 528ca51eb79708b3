/*
 * Defines the one resolver pointer that every host entry wrapper reads.
 */
#include "core/host_entries.h"

REALResolver gResolver = nullptr;
