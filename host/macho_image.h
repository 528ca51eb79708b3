// A Mach-O library run by the host itself, for the Mac library's x86_64
// slice on an x86-64 Linux host: the x86-64 calling convention is the same
// on both systems, so the slice's code runs here once it is mapped, fixed up
// and bound to this process's C library and C++ runtime, with stand-ins for
// the Mac's frameworks (macho_imports.h). What it cannot do (chained fixups,
// thread-local variables, DWARF-mode unwind entries, an import nothing here
// provides) it refuses, with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xhost::macho {

// True when the first bytes of a file are a Mach-O or universal header.
bool IsMachO(const unsigned char* head, size_t size);

struct Image;

// Maps the x86_64 slice of a library's bytes, applies its rebases and
// bindings, registers its unwind tables and runs its initialisers. Throws
// HostError("cannot load <path>: <reason>").
Image* Load(const std::string& path, const std::vector<unsigned char>& bytes);
// An exported C name (without Mach-O's leading underscore), or nil.
void* Symbol(const Image* image, const char* name);
// Runs the image's exit-time destructors, deregisters its unwind tables and
// unmaps it.
void Unload(Image* image);

}  // namespace xhost::macho
