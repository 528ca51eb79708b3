#include "source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plughost {

namespace {

#if defined(_WIN32)
int Open(const char* path) { return ::_open(path, O_RDONLY | O_BINARY); }
int ReadSome(int fd, char* buffer, size_t size) { return ::_read(fd, buffer, static_cast<unsigned>(size)); }
void Close(int fd) { ::_close(fd); }
using Status = struct _stat64;
int StatusOf(const char* path, Status& info) { return ::_stat64(path, &info); }
int StatusOf(int fd, Status& info) { return ::_fstat64(fd, &info); }
bool IsDirectory(const Status& info) { return (info.st_mode & _S_IFMT) == _S_IFDIR; }
bool IsRegular(const Status& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
bool IsPipe(const Status& info) { return (info.st_mode & _S_IFMT) == _S_IFIFO; }
#else
int Open(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY); }
long ReadSome(int fd, char* buffer, size_t size) { return ::read(fd, buffer, size); }
void Close(int fd) { ::close(fd); }
using Status = struct stat;
int StatusOf(const char* path, Status& info) { return ::stat(path, &info); }
int StatusOf(int fd, Status& info) { return ::fstat(fd, &info); }
bool IsDirectory(const Status& info) { return S_ISDIR(info.st_mode); }
bool IsRegular(const Status& info) { return S_ISREG(info.st_mode); }
bool IsPipe(const Status& info) { return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode); }
#endif

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw SourceError("cannot read " + path + ": " + why);
}

std::string TooLarge() {
  return "larger than " + std::to_string(kLargestSource >> 20) + " MB, the largest script plughost reads";
}

// Why a file of this kind is no script, or empty when it may be read.
// Standard input may also be a terminal (a script typed in).
std::string KindProblem(const Status& info, bool standardInput) {
  if (IsDirectory(info)) return "a directory, not a script";
  if (IsRegular(info)) return info.st_size > static_cast<long long>(kLargestSource) ? TooLarge() : std::string();
  if (IsPipe(info) || standardInput) return {};
  return "a device, not a script";
}

// Everything the descriptor gives, up to kLargestSource bytes, read into
// the one string the run keeps. A regular file's size is known and read in
// one piece; a small look past it catches a file that grows meanwhile.
std::string ReadAll(int fd, const std::string& path, size_t expected) {
  std::string text(expected > 0 ? expected : size_t{1} << 16, '\0');
  size_t used = 0;
  for (;;) {
    char probe[4096];
    const bool full = used == text.size();
    char* into = full ? probe : text.data() + used;
    const long n = ReadSome(fd, into, full ? sizeof probe : text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Refuse(path, std::strerror(errno));
    if (n == 0) break;
    if (full) {
      text.resize(std::min(std::max(text.size() * 2, used + sizeof probe), kLargestSource + sizeof probe));
      std::memcpy(text.data() + used, probe, static_cast<size_t>(n));
    }
    used += static_cast<size_t>(n);
    if (used > kLargestSource) Refuse(path, TooLarge());
  }
  text.resize(used);
  return text;
}

}  // namespace

std::string ReadSource(const std::string& path) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? std::string("standard input") : path;
  // Looked at before it is opened: opening a device or a FIFO can block or
  // have effects of its own.
  Status info{};
  if (!standardInput) {
    if (StatusOf(path.c_str(), info) != 0) Refuse(name, std::strerror(errno));
    if (const std::string problem = KindProblem(info, false); !problem.empty()) Refuse(name, problem);
  }
  const int fd = standardInput ? 0 : Open(path.c_str());
  if (fd < 0) Refuse(name, std::strerror(errno));
  std::string text;
  try {
    if (StatusOf(fd, info) != 0) Refuse(name, std::strerror(errno));
    if (const std::string problem = KindProblem(info, standardInput); !problem.empty()) Refuse(name, problem);
    text = ReadAll(fd, name, IsRegular(info) ? static_cast<size_t>(info.st_size) : 0);
  } catch (...) {
    if (!standardInput) Close(fd);
    throw;
  }
  if (!standardInput) Close(fd);
  if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
  return text;
}

}  // namespace plughost
