// Shared by the declaration parser, the calls and the value helpers; not part
// of the host's public face.
#pragma once

#include <string>
#include <string_view>

#include "emulated_host.h"

namespace xhost::calls {

// How a declared type travels through a call. Any name that is not one of
// the scalar types is a class (MemoryBlock included): an object handle.
enum class Kind { Double, Single, Integer, Boolean, Ptr, String, Object };
Kind KindOf(std::string_view type);

bool EqualsNoCase(std::string_view a, std::string_view b);

// Whether two declarations call the same way: name, parameter types and
// byref marks, compared as Xojo compares them (letter case ignored).
bool SameSignature(const Declaration& a, const Declaration& b);

// The declaration in one canonical spelling, for messages.
std::string Format(const Declaration& declaration);

}  // namespace xhost::calls
