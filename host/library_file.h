// What a library file must be before the system's loader maps it: of a
// format and architecture this host loads, with every header and segment
// inside the file. The loader trusts the headers; a truncated file would be
// mapped past its end and fault (SIGBUS) when touched, and a foreign one is
// told by the loader as "no such file" or "bad EXE format". Both sides of the
// system seam ask this first, so every loader refuses the same files in the
// same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace xhost::platform {

// Reads size bytes at offset into out; false when the file has fewer.
using ReadAt = std::function<bool(uint64_t offset, void* out, size_t size)>;

// Empty when this host can load the file of fileSize bytes; otherwise why not,
// as the end of a "cannot load PATH: ..." message, e.g. "built for AArch64;
// this host loads x86-64 ELF libraries".
std::string LibraryFileProblem(const ReadAt& read, uint64_t fileSize);

}  // namespace xhost::platform
