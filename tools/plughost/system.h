// What the tool itself needs from the operating system, beside the emulated
// host's own seam: system_posix.cpp and system_windows.cpp, one of them built.
#pragma once

#include <cstddef>
#include <string>

namespace plughost::system {

// The characters that end a folder name in a path.
extern const char* const kPathSeparators;

// Standard output and standard error as bytes: no line-break translation, so
// the tool prints the same bytes everywhere.
void UseBinaryStandardStreams();

// A private copy of descriptor 2, taken before a Host captures it; -1 if none.
int KeepStandardError();
void CloseDescriptor(int fd);
void WriteDescriptor(int fd, const char* data, size_t size);

// Descriptor 1 pointed at fd (the C library's buffer flushed first), so that
// what a plug-in prints cannot mix with the tool's own output; returns a
// copy of the old descriptor 1 for RestoreStandardOutput, or -1.
int DivertStandardOutput(int fd);
void RestoreStandardOutput(int saved);

// The running program's own file; empty when the system does not say.
std::string ExecutablePath();
bool Readable(const std::string& path);

}  // namespace plughost::system
