// Host objects: instances of registered classes, the built-in exceptions and
// memory blocks; their references, the pending exception, ObjectRef.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host_internal.h"

namespace xhost {

using detail::Builtin;
using detail::Object;

namespace {

// Creates, counts and frees the objects a plug-in sees as REALobject handles. A handle is the
// address of a malloc block, and the objects map, keyed by that address, holds the host's own
// record of it. Plug-in calls with a bad handle are noted and ignored, while the Host methods go
// through mustFind and throw. Each object has a total count, references, and the host's share of
// it, held; freeObject runs when the total reaches zero and passes the memory to quarantine. A
// raised exception waits in pending until takePending hands it over, and ObjectRef ties one
// reference to a C++ lifetime.
struct BuiltinClass {
  const char* name;
  Builtin builtin;
};

constexpr BuiltinClass kBuiltins[] = {
    {"RuntimeException", Builtin::RuntimeException},
    {"NilObjectException", Builtin::NilObjectException},
    {"OutOfMemoryException", Builtin::OutOfMemoryException},
    {"OutOfBoundsException", Builtin::OutOfBoundsException},
    {"IllegalCastException", Builtin::IllegalCastException},
    {"InvalidArgumentException", Builtin::InvalidArgumentException},
    {"KeyNotFoundException", Builtin::KeyNotFoundException},
    {"TypeMismatchException", Builtin::TypeMismatchException},
    {"UnsupportedOperationException", Builtin::UnsupportedOperationException},
    {"StackOverflowException", Builtin::StackOverflowException},
    {"RegExException", Builtin::RegExException},
    {"IOException", Builtin::IOException},
    {"MemoryBlock", Builtin::MemoryBlock},
};

Builtin BuiltinNamed(std::string_view name) {
  for (const BuiltinClass& entry : kBuiltins)
    if (name == entry.name) return entry.builtin;
  return Builtin::None;
}

const char* NameOf(Builtin builtin) {
  for (const BuiltinClass& entry : kBuiltins)
    if (entry.builtin == builtin) return entry.name;
  return "";
}

// Works by exclusion: a new Builtin that is not an exception must be ruled out here, or it would
// accept Message and ErrorNumber and count as a RuntimeException in isA.
bool IsException(Builtin builtin) { return builtin != Builtin::None && builtin != Builtin::MemoryBlock; }

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

// The block is laid out as header, instance data, guard. With dataSize 24 the data starts at
// kREALObjectHeaderSize and the guard 24 bytes later. A size out of range is recorded as a
// corruption and gives null; a failed malloc gives null without a record.
REALobject Host::Impl::allocate(std::string className, const REALclassDefinition* record, Builtin builtin,
                                int64_t dataSize) {
  if (dataSize < 0 || dataSize > detail::kLargestDataSize) {
    corruptions.push_back("class " + className + " has data size " + std::to_string(dataSize) +
                          "; no instance was made");
    return nullptr;
  }
  const size_t size = static_cast<size_t>(dataSize);
  auto* base = static_cast<unsigned char*>(std::malloc(kREALObjectHeaderSize + size + detail::kGuardSize));
  if (!base) return nullptr;
  std::memset(base + kREALObjectHeaderSize, detail::kFreshByte, size);
  std::memset(base + kREALObjectHeaderSize + size, detail::kGuardByte, detail::kGuardSize);
  // Made in its node: an Object is large enough that moving it shows.
  auto made = objects.end();
  // freeObject leaves its last map node here for reuse. The mapped value is reset first, so that
  // no count, message or byte pointer of the former object carries over.
  if (spareObjectNode) {
    spareObjectNode.key() = Key(base);
    spareObjectNode.mapped() = Object{};
    made = objects.insert(std::move(spareObjectNode)).position;
  } else {
    made = objects.try_emplace(Key(base)).first;
  }
  Object& object = made->second;
  object.serial = ++serial;
  object.className = std::move(className);
  object.record = record;
  object.builtin = builtin;
  object.dataSize = size;
  object.base = base;
  // Comes after the fields are set, since the header is written from the record. The methods below
  // repeat it after each change to references that leaves the object alive.
  writeHeader(object);
  return reinterpret_cast<REALobject>(base);
}

REALobject Host::Impl::makeBuiltin(Builtin builtin) { return allocate(NameOf(builtin), nullptr, builtin, 0); }

REALobject Host::Impl::newInstance(std::string_view className, bool fromHostApi) {
  // Counted before the class is looked up, so a request for an unknown class uses up a number too.
  const long request = ++newInstanceRequests;
  const FailAt& fail = settings.failNewInstance;
  // With nth 3, only the third request fails; with persistent also set, the third and all later
  // ones do. An nth of 0 turns this off.
  const bool failing = fail.nth > 0 && (request == fail.nth || (fail.persistent && request > fail.nth));
  const REALclassDefinition* record = findClass(className);
  // A registered class takes precedence over a built-in one of the same name.
  const Builtin builtin = record ? Builtin::None : BuiltinNamed(className);
  if (!record && builtin == Builtin::None) {
    if (fromHostApi) throw HostError("no class named " + std::string(className));
    return nullptr;
  }
  if (failing || settings.refuseClasses.contains(className)) return nullptr;
  if (record) return allocate(std::string(className), record, Builtin::None, record->dataSize);
  return makeBuiltin(builtin);
}

// A null handle gives null silently; an unknown or released one is also noted under the name in
// use. Callers must therefore test the result.
Object* Host::Impl::findObject(REALobject handle, const char* use) {
  if (!handle) return nullptr;
  auto found = objects.find(Key(handle));
  if (found != objects.end()) return &found->second;
  noteBadHandle(Key(handle), use, false, "an object");
  return nullptr;
}

Object& Host::Impl::mustFind(REALobject handle) const {
  if (!handle) throw HostError("nil object");
  auto found = objects.find(Key(handle));
  if (found != objects.end()) return const_cast<Object&>(found->second);
  // A handle that was once valid gets a message describing the released object, which tells a late
  // use from a stray pointer.
  if (const detail::Freed* gone = findReleased(Key(handle)))
    throw HostError("use after release of " + describe(*gone));
  throw HostError("not an object of this host: " + detail::Hex(Key(handle)));
}

void Host::Impl::retainObject(REALobject handle, const char* use) {
  if (Object* object = findObject(handle, use)) {
    checkObject(*object);
    ++object->references;
    writeHeader(*object);
  }
}

void Host::Impl::releaseObject(REALobject handle, const char* use) {
  if (!handle) return;
  auto found = objects.find(Key(handle));
  if (found == objects.end()) {
    noteBadHandle(Key(handle), use, true, "an object");
    return;
  }
  Object& object = found->second;
  checkObject(object);
  // The host's own references stay, so a plug-in that over-releases a raised
  // exception is recorded without leaving the host a dangling one.
  if (object.references <= object.held) {
    doubleReleases.push_back(std::string(use) + ": " + describe(object) + " released more often than referenced");
    return;
  }
  --object.references;
  if (object.references == 0) return freeObject(found);
  writeHeader(object);
}

// Raises both counts together, so that releaseObject cannot take away the host's share. The
// counterpart is dropHeldObject.
void Host::Impl::holdObject(REALobject handle) {
  if (Object* object = findObject(handle, "host")) {
    checkObject(*object);
    ++object->references;
    ++object->held;
    writeHeader(*object);
  }
}

// Lowers both counts, and frees the object if no plug-in reference remains. An unknown handle is
// ignored without a note.
void Host::Impl::dropHeldObject(REALobject handle) {
  auto found = objects.find(Key(handle));
  if (found == objects.end()) return;
  Object& object = found->second;
  checkObject(object);
  if (object.held > 0) --object.held;
  --object.references;
  if (object.references <= 0) return freeObject(found);
  writeHeader(object);
}

// Callers have just checked the object's header and guards, and nothing has
// run since: its memory is filled and quarantined as it is.
void Host::Impl::freeObject(std::unordered_map<uintptr_t, Object>::iterator at) {
  // Saved first, because extract invalidates the iterator. The record itself stays valid inside
  // the extracted node.
  const uintptr_t key = at->first;
  auto node = objects.extract(at);
  Object& object = node.mapped();
  if (REALstring message = std::exchange(object.message, nullptr)) dropHeldString(message);
  if (object.bytes)
    quarantineRegion({.base = object.bytes,
                      .size = static_cast<size_t>(object.size) + detail::kGuardSize,
                      .kind = detail::FreedKind::ObjectBytes,
                      .serial = object.serial,
                      .label = object.className});
  // className is moved only here, in its last use; the region for the bytes above needed a copy.
  quarantineRegion({.base = object.base,
                    .size = kREALObjectHeaderSize + object.dataSize + detail::kGuardSize,
                    .kind = detail::FreedKind::Object,
                    .serial = object.serial,
                    .label = std::move(object.className),
                    .handle = key});
  spareObjectNode = std::move(node);
}

bool Host::Impl::isExactly(REALobject handle, std::string_view className) const {
  auto found = objects.find(Key(handle));
  return found != objects.end() && found->second.className == className;
}

// Compares the name at each step up the superclass chain. A registered class whose superName is
// NilObjectException matches itself, then NilObjectException, then RuntimeException. An
// unregistered superclass name is still compared once before the walk ends.
bool Host::Impl::isA(const Object& object, std::string_view className) const {
  std::string name = object.className;
  const REALclassDefinition* record = object.record;
  Builtin builtin = object.builtin;
  // The bound ends the walk if superName entries form a cycle.
  for (int depth = 0; depth < 64; ++depth) {
    if (name == className) return true;
    if (record) {
      if (!record->superName) return false;
      name = record->superName;
    } else if (IsException(builtin) && builtin != Builtin::RuntimeException) {
      name = NameOf(Builtin::RuntimeException);
    } else {
      return false;
    }
    record = findClass(name);
    builtin = record ? Builtin::None : BuiltinNamed(name);
  }
  return false;
}

// Expects a size already checked by the caller. The new memory is allocated before the old is
// given up, so a refused allocation raises an exception and leaves the former bytes in place.
void Host::Impl::giveBlockBytes(Object& block, int64_t size) {
  const size_t n = static_cast<size_t>(size);
  auto* bytes = static_cast<unsigned char*>(std::malloc(n + detail::kGuardSize));
  if (!bytes) {
    raiseNew(Builtin::OutOfMemoryException, "host refused the block");
    return;
  }
  std::memset(bytes, 0, n);
  std::memset(bytes + n, detail::kGuardByte, detail::kGuardSize);
  if (block.bytes) {
    // The last chance to see damage in the old bytes before they go to quarantine.
    checkObject(block);
    quarantineRegion({.base = block.bytes,
                      .size = static_cast<size_t>(block.size) + detail::kGuardSize,
                      .kind = detail::FreedKind::FormerObjectBytes,
                      .serial = block.serial,
                      .label = block.className});
  }
  block.bytes = bytes;
  block.size = size;
  block.constructed = true;
  // The flag belonged to the former bytes; clearing it lets damage to the new ones be reported.
  block.bytesDamageReported = false;
}

void Host::Impl::constructBlock(REALobject handle, RBInteger bytes) {
  Object* block = findObject(handle, "MemoryBlock constructor");
  if (!block) return;
  if (block->builtin != Builtin::MemoryBlock) {
    unknownReleases.push_back("MemoryBlock constructor: called on " + describe(*block));
    return;
  }
  if (settings.memoryBlockConstructorRaises) {
    raiseNew(Builtin::OutOfMemoryException, "host refused the block");
    return;
  }
  int64_t size = 0;
  // An overflow needs both operands to have the same sign, so the sign of bytes tells its
  // direction: downward becomes 0, upward INT64_MAX. Without overflow, 16 with a delta of -4 gives
  // 12, and 2 with the same delta gives -2, which the next line turns into 0.
  if (__builtin_add_overflow(bytes, settings.memoryBlockSizeDelta, &size)) size = bytes < 0 ? 0 : INT64_MAX;
  if (size < 0) size = 0;
  if (size > detail::kLargestBlock) {
    raiseNew(Builtin::OutOfMemoryException, "host refused the block");
    return;
  }
  giveBlockBytes(*block, size);
}

void Host::Impl::raise(REALobject exception) {
  if (!exception || !findObject(exception, "RuntimeRaiseException")) return;
  // Held before the previous exception is dropped: raising the one already pending takes held from
  // 1 to 2 and back to 1, so it is not freed in between.
  holdObject(exception);
  if (REALobject previous = std::exchange(pending, exception)) dropHeldObject(previous);
}

void Host::Impl::raiseNew(Builtin builtin, std::string_view message) {
  REALobject exception = makeBuiltin(builtin);
  if (!exception) return;
  REALstring text = newString(message, kREALTextEncodingUTF8);
  setMessage(exception, "Message", text);
  // setMessage took a hold of its own, so the reference from newString can go. The same pattern
  // ends this method: raise holds the exception, and the creation reference is released.
  releaseString(text, "host");
  raise(exception);
  releaseObject(exception, "host");
}

REALobject Host::Impl::takePending() {
  REALobject exception = std::exchange(pending, nullptr);
  if (!exception) return nullptr;
  auto found = objects.find(Key(exception));
  if (found == objects.end()) return nullptr;
  // Only held goes down. references stays as it is, which turns the host's reference into the
  // caller's, and the caller must release it.
  if (found->second.held > 0) --found->second.held;
  return exception;
}

// Accepts only the built-in exceptions: instances of registered classes carry Builtin::None and
// get false, even when they derive from an exception. A null message clears the text.
bool Host::Impl::setMessage(REALobject handle, const char* property, REALstring message) {
  Object* object = findObject(handle, "REALSetPropValueString");
  if (!object || !property || !IsException(object->builtin) || std::strcmp(property, "Message") != 0) return false;
  if (message && !findString(message, "REALSetPropValueString")) return false;
  // The new string is held before the old one is dropped, so setting the same string again cannot
  // free it.
  if (message) holdString(message);
  if (REALstring previous = std::exchange(object->message, message)) dropHeldString(previous);
  return true;
}

bool Host::Impl::setErrorNumber(REALobject handle, const char* property, RBInteger value) {
  Object* object = findObject(handle, "REALSetPropValueInteger");
  if (!object || !property || !IsException(object->builtin) || std::strcmp(property, "ErrorNumber") != 0)
    return false;
  object->errorNumber = value;
  // Tells a number explicitly set to 0 from one that was not set.
  object->errorNumberSet = true;
  return true;
}

// Matches the whole declaration text exactly, so a difference in spacing or case finds nothing.
// The object's own class is searched before its superclasses, which lets an override win. Built-in
// exceptions have no record and give null.
REALproc Host::Impl::loadObjectMethod(REALobject handle, const char* declaration) {
  if (!handle || !declaration) return nullptr;
  Object* object = findObject(handle, "REALLoadObjectMethod");
  if (!object) return nullptr;
  if (object->builtin == Builtin::MemoryBlock) {
    if (settings.memoryBlockNoConstructor || std::strcmp(declaration, detail::kMemoryBlockConstructor) != 0)
      return nullptr;
    return reinterpret_cast<REALproc>(&detail::MemoryBlockConstructor);
  }
  const REALclassDefinition* record = object->record;
  for (int depth = 0; record && depth < 64; ++depth) {
    if (record->methods)
      for (uint64_t i = 0; i < record->methodCount; ++i)
        if (record->methods[i].declaration && std::strcmp(record->methods[i].declaration, declaration) == 0)
          return record->methods[i].function;
    record = record->superName ? findClass(record->superName) : nullptr;
  }
  return nullptr;
}

// The Host's own face.

ObjectRef Host::newInstance(std::string_view className) {
  // A request made to fail by the settings gives an empty ObjectRef; an unknown class name throws.
  return ObjectRef::adopt(impl_->newInstance(className, true));
}

std::string Host::className(REALobject object) const { return impl_->mustFind(object).className; }

bool Host::isA(REALobject object, std::string_view className) const {
  return impl_->isA(impl_->mustFind(object), className);
}

void* Host::instanceData(REALobject object) const {
  return impl_->mustFind(object).base + kREALObjectHeaderSize;
}

bool Host::exceptionPending() const { return impl_->pending != nullptr; }

ObjectRef Host::takeException() { return ObjectRef::adopt(impl_->takePending()); }

void Host::setExceptionMessage(REALobject exception, std::string_view message) {
  const Object& object = impl_->mustFind(exception);
  if (!IsException(object.builtin)) throw HostError(object.className + " is not an exception");
  REALstring text = impl_->newString(message, kREALTextEncodingUTF8);
  impl_->setMessage(exception, "Message", text);
  impl_->releaseString(text, "host");
}

void Host::setExceptionErrorNumber(REALobject exception, int64_t number) {
  const Object& object = impl_->mustFind(exception);
  if (!IsException(object.builtin)) throw HostError(object.className + " is not an exception");
  impl_->setErrorNumber(exception, "ErrorNumber", number);
}

ExceptionInfo Host::exceptionInfo(REALobject exception) const {
  const Object& object = impl_->mustFind(exception);
  if (!IsException(object.builtin)) throw HostError(object.className + " is not an exception");
  ExceptionInfo info;
  info.className = object.className;
  if (object.message) {
    auto found = impl_->strings.find(Key(object.message));
    if (found != impl_->strings.end()) {
      const detail::String& text = found->second;
      // Text that cannot be converted to UTF-8 is passed on as its raw bytes.
      info.message = detail::ToUtf8(text.bytes, text.encoding).value_or(text.bytes);
    }
  }
  info.errorNumber = object.errorNumber;
  info.errorNumberSet = object.errorNumberSet;
  return info;
}

// Bypasses newInstance and constructBlock, so the settings that fail requests, refuse classes or
// alter block sizes have no effect here, and the request counter does not move.
ObjectRef Host::newMemoryBlock(int64_t size) {
  if (size < 0 || size > detail::kLargestBlock) throw HostError("no MemoryBlock of " + std::to_string(size) + " bytes");
  REALobject block = impl_->makeBuiltin(Builtin::MemoryBlock);
  if (!block) throw HostError("out of memory");
  impl_->giveBlockBytes(impl_->mustFind(block), size);
  return ObjectRef::adopt(block);
}

// The span points into the block itself and must not be used after the block is freed or
// constructed again. A block not yet constructed gives an empty span.
std::span<uint8_t> Host::memoryBlockBytes(REALobject block) const {
  const Object& object = impl_->mustFind(block);
  if (object.builtin != Builtin::MemoryBlock) throw HostError(object.className + " is not a MemoryBlock");
  if (!object.bytes) return {};
  return {object.bytes, static_cast<size_t>(object.size)};
}

// ObjectRef.

ObjectRef ObjectRef::adopt(REALobject handle) {
  ObjectRef ref;
  ref.handle_ = handle;
  return ref;
}

ObjectRef ObjectRef::retain(REALobject handle) {
  if (handle)
    if (Host::Impl* host = detail::CurrentImpl()) host->retainObject(handle, "ObjectRef");
  return adopt(handle);
}

ObjectRef::ObjectRef(const ObjectRef& other) : handle_(other.handle_) {
  if (handle_)
    if (Host::Impl* host = detail::CurrentImpl()) host->retainObject(handle_, "ObjectRef");
}

ObjectRef::ObjectRef(ObjectRef&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// The parameter is a copy or a moved value. After the swap it carries the old handle, which its
// destructor releases, so self-assignment leaves the count unchanged.
ObjectRef& ObjectRef::operator=(ObjectRef other) {
  std::swap(handle_, other.handle_);
  return *this;
}

ObjectRef::~ObjectRef() {
  if (handle_)
    if (Host::Impl* host = detail::CurrentImpl()) host->releaseObject(handle_, "ObjectRef");
}

// Gives the reference to the caller without lowering the count; the destructor then finds null and
// does nothing.
REALobject ObjectRef::release() { return std::exchange(handle_, nullptr); }

}  // namespace xhost
