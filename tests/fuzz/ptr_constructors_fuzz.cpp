// "Constructor(p as Ptr)" of each class over arbitrary bytes: exactly the
// data size is read (the bytes sit in a buffer of that size, so one more is
// an AddressSanitizer report), stored unchanged, and read back unchanged by
// Binary and the properties; the transform's text is what snprintf makes of
// those doubles, and the rectangle's measures are the CoreGraphics layer's.
//
// Input: a byte that picks the class, then the bytes for the constructor
// (repeated when there are fewer than the class needs).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/coregraphics.h"
#include "fuzz_session.h"

namespace {

struct ClassShape {
  const char* name;
  size_t fields;
  std::vector<const char*> properties;  // the double properties, in field order
};

const ClassShape kClasses[] = {
    {"CGPointVOK", 2, {"X", "Y"}},
    {"CGSizeVOK", 2, {"Width", "Height"}},
    {"CGRectVOK", 4, {"Left", "Top", "Width", "Height"}},
    {"CGAffineTransformVOK", 6, {"A", "B", "C", "D", "TX", "TY"}},
};

[[noreturn]] void Fail(fuzz::Session& session, const ClassShape& cls, std::string_view what) {
  session.Fail(std::string(cls.name) + " from Ptr: " + std::string(what));
}

// A message made of parts is made only once the check fails: each input
// runs a few dozen checks.
void Expect(fuzz::Session& session, bool holds, const ClassShape& cls, std::string_view what) {
  if (!holds) Fail(session, cls, what);
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// expected: what snprintf writes for the transform's six fields.
void CheckText(fuzz::Session& session, const ClassShape& cls, const xhost::Value& value, const std::string& expected) {
  const xhost::StringRef& text = xhost::AsString(value);
  if (const std::string bytes = text.bytes(); bytes != expected)
    Fail(session, cls, "the text is \"" + bytes + "\", snprintf writes \"" + expected + "\"");
  Expect(session, text.encoding() == kREALTextEncodingASCII, cls, "the text is not labelled ASCII");
}

void CheckRect(fuzz::Session& session, const ClassShape& cls, xhost::Host& host, REALobject self,
               const double* f) {
  const CGRect r = CGRectMake(f[0], f[1], f[2], f[3]);
  const struct {
    const char* name;
    double expected;
  } measures[] = {
      {"MinX", CGRectGetMinX(r)}, {"MinY", CGRectGetMinY(r)}, {"MidX", CGRectGetMidX(r)},
      {"MidY", CGRectGetMidY(r)}, {"MaxX", CGRectGetMaxX(r)}, {"MaxY", CGRectGetMaxY(r)},
  };
  for (const auto& m : measures) {
    const double got = xhost::AsDouble(host.call(self, m.name));
    if (!SameBits(got, m.expected) && !(std::isnan(got) && std::isnan(m.expected)))
      Fail(session, cls, std::string(m.name) + " differs from CoreGraphics");
  }
  Expect(session, xhost::AsBool(host.call(self, "IsEmpty")) == CGRectIsEmpty(r), cls, "IsEmpty differs");
  Expect(session, xhost::AsBool(host.call(self, "IsNull")) == CGRectIsNull(r), cls, "IsNull differs");
  Expect(session, xhost::AsBool(host.call(self, "IsInfinite")) == CGRectIsInfinite(r), cls,
         "IsInfinite differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session& session = fuzz::Session::Get();
  xhost::Host& host = session.host();
  fuzz::Input input(data, size);
  const ClassShape& cls = kClasses[input.Byte() % std::size(kClasses)];
  const size_t bytes = cls.fields * sizeof(double);

  // Exactly the bytes the class reads, no more.
  std::vector<uint8_t> source(bytes);
  for (size_t i = 0; i < bytes; ++i) source[i] = input.RestSize() ? input.Rest()[i % input.RestSize()] : 0;
  double fields[6];
  std::memcpy(fields, source.data(), bytes);

  session.Reset();
  {
    const xhost::ObjectRef object =
        session.Quiet([&] { return host.construct(cls.name, {xhost::Ptr{source.data()}}); });
    Expect(session, static_cast<bool>(object), cls, "no instance");
    Expect(session, !host.exceptionPending(), cls, "an exception is pending");
    Expect(session, std::memcmp(host.instanceData(object.get()), source.data(), bytes) == 0, cls,
           "the instance holds other bytes");

    const xhost::ObjectRef block =
        xhost::AsObject(session.Quiet([&] { return host.call(object.get(), "Binary"); }));
    Expect(session, static_cast<bool>(block), cls, "Binary gave nil");
    const std::span<uint8_t> binary = host.memoryBlockBytes(block.get());
    Expect(session, binary.size() == bytes && std::memcmp(binary.data(), source.data(), bytes) == 0, cls,
           "Binary differs from the bytes given");

    for (size_t i = 0; i < cls.fields; ++i) {
      const double value = xhost::AsDouble(host.getProperty(object.get(), cls.properties[i]));
      if (!SameBits(value, fields[i])) Fail(session, cls, std::string("property ") + cls.properties[i] + " differs");
    }
    if (cls.fields == 6) {
      char text[200] = {};
      std::snprintf(text, sizeof text, "[%f %f %f %f %f %f]", fields[0], fields[1], fields[2], fields[3], fields[4],
                    fields[5]);
      const std::string expected = text;
      session.Quiet([&] {
        CheckText(session, cls, host.getProperty(object.get(), "StringValue"), expected);
        CheckText(session, cls, host.call(object.get(), "Operator_Convert"), expected);
      });
    } else if (cls.fields == 4) {
      CheckRect(session, cls, host, object.get(), fields);
    }
  }
  session.EndInput();
  return 0;
}
