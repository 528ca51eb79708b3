// What a Mach-O library's imports bind to in this process: the C library
// for libSystem (with shims where Darwin's names or conventions differ), the
// host's own C++ runtime for libc++'s ABI (one runtime in the process, so a
// host exception is caught by its type) and Debian's libc++ for its std::__1
// members, and stand-ins for CoreGraphics (the portable layer), Foundation's
// NSLog (a writer of one line to standard error) and CoreFoundation's
// constant-string class. The stand-ins are this project's, not Apple's
// frameworks: a run through them checks the Mac object code, its linking and
// the plug-in's own logic.
#pragma once

#include <optional>
#include <string_view>

namespace xhost::macho {

enum class Library { System, CxxLibrary, CoreGraphics, Foundation, CoreFoundation };

// The library an LC_LOAD_DYLIB install name names, if this process has it.
std::optional<Library> LibraryNamed(std::string_view installName);
// The address an import (its Mach-O name, with the leading underscore)
// binds to, or nil when nothing here provides it.
void* Resolve(Library library, const char* name);
// The exit-time destructors an image registered (__cxa_atexit with its
// __dso_handle), run last first and forgotten.
void RunExitTimeDestructors(const void* dso);

}  // namespace xhost::macho
