// The host's inner working, shared by its own units only: the debug heap of objects and strings, and the fault records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "emulated_host.h"
#include "platform.h"

namespace xhost::detail {

inline constexpr unsigned char kFreshByte = 0xA5;  // fresh instance data: never looks like a stored zero
inline constexpr unsigned char kGuardByte = 0xFD;
inline constexpr unsigned char kFreedByte = 0xDD;
inline constexpr size_t kGuardSize = 16;
inline constexpr uint64_t kObjectMagic = 0x58484F53544F424Aull;  // "XHOSTOBJ"
inline constexpr uint64_t kStringMagic = 0x58484F5354535452ull;  // "XHOSTSTR"
inline constexpr size_t kQuarantineLimit = 4096;
inline constexpr int64_t kLargestDataSize = int64_t{1} << 24;
inline constexpr int64_t kLargestBlock = int64_t{1} << 30;

inline constexpr char kMemoryBlockConstructor[] = "Constructor(bytes as Integer)";

// Marks memory the plug-in must not touch, under AddressSanitizer; no-ops otherwise.
void PoisonRegion(const void* address, size_t size);
void UnpoisonRegion(const void* address, size_t size);

enum class Builtin {
  None,
  RuntimeException,
  NilObjectException,
  OutOfMemoryException,
  OutOfBoundsException,
  IllegalCastException,
  InvalidArgumentException,
  KeyNotFoundException,
  TypeMismatchException,
  UnsupportedOperationException,
  StackOverflowException,
  RegExException,
  IOException,
  MemoryBlock
};

// The host-private header in front of each instance's data.
struct ObjectHeader {
  uint64_t magic;
  const void* cls;
  int64_t references;
  uint64_t serial;
  int64_t dataSize;
  uint64_t check;
};
static_assert(sizeof(ObjectHeader) == kREALObjectHeaderSize);

struct Object {
  uint64_t serial = 0;
  int64_t references = 1;
  int64_t held = 0;  // of references, those the host holds itself
  std::string className;
  const REALclassDefinition* record = nullptr;  // nil for a built-in class
  Builtin builtin = Builtin::None;
  size_t dataSize = 0;
  unsigned char* base = nullptr;  // header, data, guard
  bool damageReported = false;
  // Exceptions.
  REALstring message = nullptr;
  bool errorNumberSet = false;
  int64_t errorNumber = 0;
  // Memory blocks.
  bool constructed = false;
  unsigned char* bytes = nullptr;  // size bytes, then a guard
  int64_t size = 0;
  bool bytesDamageReported = false;
};

struct String {
  uint64_t serial = 0;
  int64_t references = 1;
  int64_t held = 0;
  std::string bytes;
  uint32_t encoding = kREALTextEncodingUnknown;
  unsigned char* base = nullptr;  // the handle: a small block of its own
  bool damageReported = false;
};
inline constexpr size_t kStringBlockSize = 16;

// What a freed region was. Its text is made only for a fault report.
enum class FreedKind { Object, ObjectBytes, FormerObjectBytes, String };

// Memory freed by the plug-in's last release, poisoned and kept out of reuse.
struct Freed {
  unsigned char* base = nullptr;
  size_t size = 0;
  FreedKind kind = FreedKind::Object;
  uint64_t serial = 0;
  std::string label;     // the class name; for a string, its first bytes (enough to quote)
  uintptr_t handle = 0;  // 0: block bytes, not a handle
  bool reported = false;
};
inline constexpr size_t kQuotedBytes = 48;

// Text of the host's encodings as UTF-8, by ICU; nullopt when the code is not
// one the host converts or the bytes are not text in it.
std::optional<std::string> ToUtf8(std::string_view bytes, uint32_t encoding);

std::string Hex(uintptr_t value);
// Bytes in double quotes with escapes, cut after shown bytes ("..." marks the cut).
std::string Quote(std::string_view bytes, size_t shown = std::string_view::npos);

// The resolver handed to the plug-in.
void* Resolve(const char* name);
// What "REALLoadObjectMethod" answers for a MemoryBlock's constructor.
void MemoryBlockConstructor(REALmemoryBlock block, RBInteger bytes);

Host::Impl* CurrentImpl();

}  // namespace xhost::detail

struct xhost::Host::Impl {
  explicit Impl(Settings s) : settings(std::move(s)) {}
  ~Impl();

  Settings settings;
  std::string libraryPath;  // as the user gave it
  platform::ErrorCapture log;
  platform::LibraryInstance library;

  // Registration.
  std::optional<uint32_t> pluginVersion;
  std::vector<std::string> resolvedNames;
  std::vector<REALclassDefinition*> classes;
  std::vector<REALmoduleDefinition*> modules;
  std::vector<REALmethodDefinition*> globalMethods;
  REALclassDefinition* findClass(std::string_view name) const;

  // Heap.
  std::unordered_map<uintptr_t, detail::Object> objects;
  // The map node of the object freed last, for the next one: a script that
  // makes an object per call would otherwise free and allocate one each time.
  std::unordered_map<uintptr_t, detail::Object>::node_type spareObjectNode;
  std::unordered_map<uintptr_t, detail::String> strings;
  std::deque<detail::Freed> quarantine;  // oldest first
  size_t freedSinceCheck = 0;            // the newest entries of the quarantine that no report has checked
  uint64_t serial = 0;
  long newInstanceRequests = 0;
  long throwingEntryCalls = 0;  // calls of settings.throwFrom.entry
  REALobject pending = nullptr;

  // Declarations parsed once: each registered method table by its address,
  // its records parsed (nullopt when a text does not parse) and indexed by
  // name in lower case; each text a caller names, by the text. A table is
  // parsed again when its count or one of its declaration pointers changes.
  struct ParsedTable {
    uint64_t count = 0;
    std::vector<const char*> texts;
    std::vector<std::optional<Declaration>> declarations;
    std::unordered_map<std::string, std::vector<uint32_t>> byName;  // lower-case name -> records
    std::vector<uint32_t> malformed;
  };
  std::unordered_map<const REALmethodDefinition*, ParsedTable> parsedTables;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Declaration, TextHash, std::equal_to<>> parsedCalls;
  const ParsedTable& parsedTable(const REALmethodDefinition* methods, uint64_t count);
  // The declarations a class property's getter and setter are called with,
  // by the property's record: made on first use (and again when the record's
  // name or type changes), so that each keeps its libffi plan.
  struct PropertyCalls {
    std::string name, type;
    Declaration getter, setter;
  };
  std::unordered_map<const REALproperty*, PropertyCalls> propertyCallsByRecord;
  const PropertyCalls& propertyCalls(const REALproperty& property, const char* type);
  const Declaration& parsedCall(std::string_view declOrName);  // throws HostError when malformed

  // Faults.
  void throwIfAsked(const char* entry);  // settings.throwFrom, at the entry's start
  std::vector<std::string> doubleReleases;
  std::vector<std::string> unknownReleases;
  std::vector<std::string> corruptions;
  std::vector<std::string> misuses;

  // Objects (objects.cpp).
  REALobject newInstance(std::string_view className, bool fromHostApi);
  REALobject makeBuiltin(detail::Builtin builtin);
  REALobject allocate(std::string className, const REALclassDefinition* record, detail::Builtin builtin,
                      int64_t dataSize);
  void freeObject(std::unordered_map<uintptr_t, detail::Object>::iterator at);
  detail::Object& mustFind(REALobject handle) const;  // for the host's own API: throws HostError
  detail::Object* findObject(REALobject handle, const char* use);  // records a fault when not live
  void retainObject(REALobject handle, const char* use);
  void releaseObject(REALobject handle, const char* use);
  void holdObject(REALobject handle);     // a reference of the host's own
  void dropHeldObject(REALobject handle);
  bool isA(const detail::Object& object, std::string_view className) const;
  // A live object of exactly this class (letter case as well); false for nil.
  bool isExactly(REALobject handle, std::string_view className) const;
  void constructBlock(REALobject block, RBInteger bytes);
  void giveBlockBytes(detail::Object& block, int64_t size);
  void raise(REALobject exception);
  void raiseNew(detail::Builtin builtin, std::string_view message);
  REALobject takePending();  // the reference becomes the caller's
  bool setMessage(REALobject object, const char* property, REALstring message);
  bool setErrorNumber(REALobject object, const char* property, RBInteger value);
  REALproc loadObjectMethod(REALobject object, const char* declaration);

  // Strings (strings.cpp).
  REALstring newString(std::string_view bytes, uint32_t encoding);
  detail::String* findString(REALstring handle, const char* use);
  void retainString(REALstring handle, const char* use);
  void releaseString(REALstring handle, const char* use);
  void freeString(uintptr_t key);
  void holdString(REALstring handle);
  void dropHeldString(REALstring handle);
  REALstring convertString(REALstring source, uint32_t target);

  // The debug heap's bookkeeping (ledger.cpp).
  // Fills, poisons and keeps the region of freed (base, size and what it was).
  void quarantineRegion(detail::Freed freed);
  void checkFreed(detail::Freed& freed);  // poison intact?
  void checkQuarantine();                 // what the ledger reads of the quarantine
  // The quarantined handle, or nil when it is not (or no longer) there.
  const detail::Freed* findReleased(uintptr_t handle) const;
  std::string describe(const detail::Freed& freed) const;
  void checkObject(detail::Object& object);  // header and guard intact?
  void checkString(detail::String& string);
  // A handle that is not live: released already, of the other kind, or never made.
  void noteBadHandle(uintptr_t key, const char* use, bool releasing, const char* kind);
  void writeHeader(const detail::Object& object);
  std::string describe(const detail::Object& object) const;
  std::string describe(const detail::String& string) const;
  void releaseEverything();  // at unload
  LedgerReport report();
};
