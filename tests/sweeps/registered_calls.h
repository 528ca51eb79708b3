// Every function the plug-in registered, called the way host code calls it,
// and what each call left behind written down so that two runs can be
// compared: the fault sweeps call everything under a fault and compare with
// a run without one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "emulated_host.h"

namespace sweep {

enum class Role { Method, Shared, Getter, Setter, Global, ModuleGetter, ModuleSetter };

struct Function {
  Role role;
  std::string owner;  // the class or module; empty for a method registered on its own
  std::string label;  // "CGRectVOK.Inset(dx as double, dy as double) as CGRectVOK", "get CGRectVOK.Left"
  REALproc proc = nullptr;
  xhost::Declaration declaration;  // the shape the host calls it with
  int64_t param = 0;               // a property accessor's parameter
};

// The tables the host holds: each class's methods, shared methods and
// property accessors, the global methods and the module properties.
std::vector<Function> RegisteredFunctions(const xhost::Host& host);
// The same for a class record the host was never given.
void AddClass(std::vector<Function>& into, const REALclassDefinition& record);

// Which operands are nil: bit 0 the instance, bit 1 + i the i-th parameter
// that takes an object (by value or by reference) or a Ptr.
using NilMask = unsigned;
inline constexpr NilMask kInstanceNil = 1;
bool HasInstance(const Function& function);
size_t NillableParameters(const Function& function);
NilMask AllArgumentsNil(const Function& function);
NilMask ObjectArgumentsNil(const Function& function);  // Ptr arguments left out

// The exception a call left pending.
struct Raised {
  std::string className;
  std::optional<std::string> message;  // nullopt: "Message" nil or never set
  std::optional<int64_t> errorNumber;  // nullopt: "ErrorNumber" never set
  bool operator==(const Raised&) const = default;
};

// What a call left: its result, the by-reference variables after it and the
// pending exception. Values read as text: "nil", "double 0x1.8p+0", "true",
// "CGRectVOK <data bytes in hex>", "MemoryBlock 16 <bytes>",
// "string 0x600 \"text\"".
struct Outcome {
  std::string result;
  std::vector<std::string> byRefs;
  std::optional<Raised> exception;
  bool operator==(const Outcome&) const = default;
};
std::string Describe(const Outcome& outcome);
inline void PrintTo(const Outcome& outcome, std::ostream* os) { *os << Describe(outcome); }

inline const std::string kNil = "nil";
std::string DescribeObject(const xhost::Host& host, REALobject object);

struct Call {
  Outcome outcome;
  NilMask nil = 0;          // the operands that were nil, asked for or because creating them failed
  long requestsBefore = 0;  // the host's count of instance requests when the plug-in was called
  long requests = 0;        // instance requests during the plug-in's call
  // What the plug-in was given to release: the raised exception's handle and
  // the objects the by-reference variables held before the call. Only valid
  // to use while the plug-in could not release them itself.
  REALobject exceptionHandle = nullptr;
  std::vector<REALobject> byRefsBefore;
};

// Makes the instance and the arguments (typical values, nil where the mask
// asks), calls, reads the outcome and lets every value go again. Instances
// are made through the host's "PluginNewInstance", so a fault switch that
// refuses them may leave an operand nil; Call::nil says which.
Call CallFunction(xhost::Host& host, const Function& function, NilMask wanted);

// The masks a sweep calls each function with: typical operands, all
// arguments nil, the instance nil. For a class the host never registered no
// instance of it can be made: the instance and every object argument nil.
std::vector<NilMask> SweepMasks(const Function& function, bool registered = true);
// Every mask, for a reference run that a faulty run can be held against
// whatever its faults made nil.
std::vector<NilMask> AllMasks(const Function& function);

struct Recorded {
  Outcome outcome;
  long requests = 0;
};
using Reference = std::map<std::pair<std::string, NilMask>, Recorded>;
// Every function with every mask on a host without faults.
Reference RecordReference(xhost::Host& host);

}  // namespace sweep
