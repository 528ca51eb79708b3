#include "runtime/exceptions.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "core/host_entries.h"
#include "runtime/host_strings.h"

namespace {

struct StringUnlock {
  void operator()(REALstring string) const { REALUnlockString(string); }
};
struct ObjectUnlock {
  void operator()(REALobject object) const { REALUnlockObject(object); }
};
// Released on every way out, also when a host entry unwinds through here.
using HeldString = std::unique_ptr<REALstringStruct, StringUnlock>;
using HeldObject = std::unique_ptr<REALobjectStruct, ObjectUnlock>;

struct ExceptionKind {
  bool (*matches)(const std::exception&);
  const char* hostClass;
  const char* text;
};

template <class Kind>
bool IsA(const std::exception& exception) {
  return dynamic_cast<const Kind*>(&exception) != nullptr;
}

// Tried in order; the first kind the exception is an instance of decides.
constexpr ExceptionKind kKinds[] = {
    {IsA<std::bad_alloc>, "OutOfMemoryException", "Failed to allocate memory"},
    {IsA<std::range_error>, "OutOfBoundsException", "C++ reports range error"},
    {IsA<std::out_of_range>, "OutOfBoundsException", "C++ reports range error"},
    {IsA<std::overflow_error>, "OutOfBoundsException", "C++ reports overflow error"},
    {IsA<std::underflow_error>, "OutOfBoundsException", "C++ reports underflow error"},
};
constexpr ExceptionKind kAnyOther = {nullptr, "RuntimeException", "C++ Exception"};

const ExceptionKind& KindOf(const std::exception& exception) {
  for (const ExceptionKind& kind : kKinds) {
    if (kind.matches(exception)) return kind;
  }
  return kAnyOther;
}

}  // namespace

void RaiseException(const char* className, const char* message) {
  // Released in reverse: the instance first, then its message.
  HeldString text(CString2RB(message, kREALTextEncodingUTF8));
  HeldObject exception(className ? REALnewInstance(className) : nullptr);
  if (!exception) exception.reset(REALnewInstance("RuntimeException"));
  if (!exception) return;
  REALSetPropValueString(exception.get(), "Message", text.get());
  REALSetPropValueInteger(exception.get(), "ErrorNumber", 0);
  REALRaiseException(exception.get());
}

void RaiseRuntimeException(const std::exception& exception) {
  const char* description = exception.what();
  const size_t length = description ? std::strlen(description) : 0;
  const ExceptionKind& kind = KindOf(exception);

  // This runs in catch handlers, so running out of memory while composing
  // must not throw again: the exception is still raised, without the
  // description it could not hold.
  std::string message;
  try {
    message.reserve(std::strlen(kind.text) + 2 + length);
    message.append(kind.text);
    if (length != 0) {
      message.append(": ").append(description, length);
    } else {
      message.append(".");
    }
  } catch (const std::bad_alloc&) {
    char bare[64] = {};
    std::snprintf(bare, sizeof bare, "%s.", kind.text);
    RaiseException(kind.hostClass, bare);
    return;
  }
  RaiseException(kind.hostClass, message.c_str());
}
