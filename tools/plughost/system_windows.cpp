// The tool's system pieces on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "system.h"

namespace plughost::system {

const char* const kPathSeparators = "/\\";

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// _dup's copy keeps descriptor 2's binary mode.
int KeepStandardError() { return _dup(2); }

void CloseDescriptor(int fd) { _close(fd); }

void WriteDescriptor(int fd, const char* data, size_t size) {
  while (size > 0) {
    // _write takes an unsigned count and returns an int, so at most 1 GiB goes out per call: 2.5
    // GiB takes at least three.
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = _write(fd, data, chunk);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

int DivertStandardOutput(int fd) {
  std::fflush(stdout);
  // -1 means descriptor 1 is unchanged: with no saved copy the _dup2 is not tried, and when it
  // fails the copy is closed here.
  const int saved = _dup(1);
  if (saved >= 0 && _dup2(fd, 1) < 0) {
    _close(saved);
    return -1;
  }
  return saved;
}

void RestoreStandardOutput(int saved) {
  if (saved < 0) return;
  std::fflush(stdout);
  _dup2(saved, 1);
  _close(saved);
}

std::string ExecutablePath() {
  char buffer[MAX_PATH + 1];
  // A path too long for the buffer comes back cut, with n equal to the buffer's size, so it counts
  // as unknown.
  const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

bool Readable(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace plughost::system
