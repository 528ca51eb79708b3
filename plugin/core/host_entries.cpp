#include "host_entries.h"

REALResolver gResolver = nullptr;
