// Reading a script's bytes: the one place that takes a source file, for
// every command that reads one ("run", "test", and whatever reads sources
// next). What it refuses, it refuses before reading a byte.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace plughost {

// The largest script plughost reads: far above any script a person writes
// or a generator makes for a test, small enough that a wrong path (a disk
// image, a log, a device) is refused rather than read into memory.
inline constexpr size_t kLargestSource = size_t{64} << 20;

// A source that cannot be read; the message is one line: "cannot read PATH: why".
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of the script at path ("-": standard input). A regular file, a
// pipe or a FIFO is read up to kLargestSource bytes; a directory or a device
// is refused. A UTF-8 byte-order mark at the start is dropped, so that a
// script saved by a Windows editor reads as the same script. Throws SourceError.
std::string ReadSource(const std::string& path);

}  // namespace plughost
