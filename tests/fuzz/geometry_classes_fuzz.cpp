// The classes' functions as the host calls them, through the registered
// tables, over arbitrary doubles, integers and instance data, with nil
// anywhere an object may be nil: a few calls per input, whose results may be
// the operands of the next. Under UndefinedBehaviorSanitizer each operation
// meets NaN, infinities, subnormals and huge values; each result is of the
// declared class and every reference is given back.
//
// Input, per call: a byte that picks the function, then each operand as
// fuzz::Input reads it; an object operand starts with a byte that picks nil,
// an earlier result, or a new instance whose data follows.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_session.h"
#include "registered_calls.h"

namespace {

constexpr int kCallsPerInput = 4;

bool IsNamed(const std::string& type, const char* name) { return type == name; }

struct Pool {
  std::vector<xhost::ObjectRef> objects;

  // nil, an earlier object of the class, or a new one with data from the input.
  xhost::ObjectRef Operand(xhost::Host& host, fuzz::Input& in, const std::string& cls) {
    const uint8_t pick = in.Byte();
    if (pick % 4 == 0) return {};
    if (pick % 4 == 1) {
      for (size_t i = 0; i < objects.size(); ++i) {
        const xhost::ObjectRef& candidate = objects[(pick / 4 + i) % objects.size()];
        if (candidate && host.className(candidate.get()) == cls) return candidate;
      }
    }
    xhost::ObjectRef object = host.newInstance(cls);
    const REALclassDefinition* record = host.findClass(cls);
    if (!object || !record) return object;
    for (int64_t at = 0; at + 8 <= record->dataSize; at += 8) {
      const double value = in.Double();
      std::memcpy(static_cast<char*>(host.instanceData(object.get())) + at, &value, sizeof value);
    }
    return object;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session& session = fuzz::Session::Get();
  xhost::Host& host = session.host();
  static const std::vector<sweep::Function> functions = sweep::RegisteredFunctions(host);
  fuzz::Input in(data, size);
  session.Reset(2024.0, (in.Byte() & 1) != 0);

  {
    Pool pool;
    uint8_t ptrData[48];
    for (int call = 0; call < kCallsPerInput && !in.Empty(); ++call) {
      const sweep::Function& f = functions[in.Byte() % functions.size()];
      const bool instance = sweep::HasInstance(f);
      xhost::ObjectRef self = instance ? pool.Operand(host, in, f.owner) : xhost::ObjectRef{};
      // A ByRef points into variables, so it must not grow past its reserve.
      std::vector<xhost::ObjectRef> variables;
      std::vector<std::string> variableTypes;
      variables.reserve(f.declaration.parameters.size());
      std::vector<xhost::Value> args;
      for (const xhost::Parameter& p : f.declaration.parameters) {
        if (IsNamed(p.type, "double")) {
          args.emplace_back(in.Double());
        } else if (IsNamed(p.type, "integer")) {
          args.emplace_back(static_cast<int64_t>(in.Bits64()));
        } else if (IsNamed(p.type, "Boolean") || IsNamed(p.type, "boolean")) {
          args.emplace_back((in.Byte() & 1) != 0);
        } else if (IsNamed(p.type, "Ptr")) {
          // The contract: a Ptr holds at least the class's data size.
          for (uint8_t& b : ptrData) b = in.Byte();
          args.emplace_back(xhost::Ptr{(in.Byte() & 1) ? ptrData : nullptr});
        } else if (p.byRef) {
          variables.push_back(pool.Operand(host, in, p.type));
          variableTypes.push_back(p.type);
          args.emplace_back(xhost::ByRef{&variables.back()});
        } else {
          args.emplace_back(pool.Operand(host, in, p.type));
        }
      }

      REALobject handle = self.get();
      xhost::Value result = session.Quiet(
          [&] { return host.invoke(f.proc, f.declaration, instance ? &handle : nullptr, std::move(args)); });

      if (auto* object = std::get_if<xhost::ObjectRef>(&result); object && *object) {
        const std::string cls = host.className(object->get());
        if (cls != f.declaration.returnType) session.Fail(f.label + " gave a " + cls);
        pool.objects.push_back(*object);
      }
      for (size_t i = 0; i < variables.size(); ++i) {
        if (!variables[i]) continue;
        if (host.className(variables[i].get()) != variableTypes[i])
          session.Fail(f.label + " stored another class");
        pool.objects.push_back(variables[i]);
      }
      const xhost::ObjectRef raised = host.takeException();
      if (raised) {
        const xhost::ExceptionInfo info = host.exceptionInfo(raised.get());
        if (info.className != "NilObjectException") session.Fail(f.label + " raised " + info.className);
      }
    }
  }
  session.EndInput();
  return 0;
}
