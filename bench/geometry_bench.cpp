// Each geometry operation called as the host calls it, the function taken
// from the table the plug-in registered, against its floor in the same run:
// the same host calls to make and release the result, and the same
// CoreGraphics arithmetic inline. The difference is what the plug-in itself
// costs per call.
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <tuple>

#include "bench_host.h"
#include "geometry/coregraphics.h"

namespace bench {

namespace {

constexpr const char* kPoint = "CGPointVOK";
constexpr const char* kSize = "CGSizeVOK";
constexpr const char* kRect = "CGRectVOK";
constexpr const char* kTransform = "CGAffineTransformVOK";

constexpr CGPoint kP = {2, 3};
constexpr CGSize kS = {4, 5};
// Spans x 1 to 4 and y 2 to 6, while kR2 spans x 2 to 7 and y 1 to 3. They overlap in part and
// neither contains the other.
constexpr CGRect kR = {{1, 2}, {3, 4}};
constexpr CGRect kR2 = {{2, 1}, {5, 2}};
// The fields are a, b, c, d, tx, ty, and a point maps to (a*x + c*y + tx, b*x + d*y + ty). The
// determinant a*d - b*c is 4 + 0.25 = 4.25, not zero, so Invert has a real inverse to work out.
constexpr CGAffineTransform kT = {2, 0.5, -0.5, 2, 10, 20};
constexpr CGAffineTransform kT2 = {1, 0, 0, 1, 3, -4};

// Looks among the instance methods first, then the shared ones, and gives null when neither has
// the declaration. The cast is unchecked: Proc must spell out the C signature behind the
// declaration, with the receiver as first parameter for an instance method and no receiver for a
// shared one.
template <class Proc>
Proc Method(const char* cls, const char* declaration) {
  const REALmethodDefinition* m = PluginHost().findMethod(cls, declaration);
  if (!m) m = PluginHost().findSharedMethod(cls, declaration);
  return m ? reinterpret_cast<Proc>(m->function) : nullptr;
}

template <class Proc>
Proc Getter(const char* cls, const char* property) {
  return reinterpret_cast<Proc>(PluginHost().findProperty(cls, property)->getter);
}
template <class Proc>
Proc Setter(const char* cls, const char* property) {
  return reinterpret_cast<Proc>(PluginHost().findProperty(cls, property)->setter);
}

void Release(REALobject object) { HostCalls().unlockObject(object); }

// Cuts the declaration at its first space or parenthesis, so "MinX as double" on CGRectVOK becomes
// "CGRectVOK.MinX". Parameters are lost, so two overloads of one method would get the same label.
std::string Label(const char* cls, const char* declaration) {
  std::string name = declaration;
  name = name.substr(0, name.find_first_of(" ("));
  return std::string(cls) + "." + name;
}

// An instance method giving a new object of resultClass: value(instance's value).
template <class Self, class Value>
void ToObject(const char* cls, const char* declaration, Self self, const char* resultClass, Value value) {
  // Both closures capture by value because they run long after this function has returned. The
  // lookup and the instances wait for the run itself, since they need the plug-in's host to be
  // loaded by then.
  Pair(
      Label(cls, declaration),
      [=](benchmark::State& state) {
        auto f = Method<REALobject (*)(REALobject)>(cls, declaration);
        REALobject a = NewWith(cls, self);
        // The result is released inside the timed loop, as in the floor, so that objects do not
        // pile up and both sides pay for one release per pass. The receiver is made and released
        // outside the timing.
        for (auto _ : state) Release(f(a));
        Release(a);
      },
      [=](benchmark::State& state) {
        // Called for its effect alone: the plug-in's host must be the current one before NewWith
        // asks for the class. The plugin run gets this from Method, but a floor looks nothing up
        // and may be the only run a filter selects.
        PluginHost();
        REALobject a = NewWith(cls, self);
        for (auto _ : state) {
          const auto v = value(Read<Self>(a));
          REALobject r = HostCalls().newInstance(resultClass);
          Write(r, v);
          Release(r);
        }
        Release(a);
      });
}

// An instance method with one object argument giving a new object.
template <class Self, class Other, class Value>
void ObjectToObject(const char* cls, const char* declaration, Self self, const char* otherClass, Other other,
                    const char* resultClass, Value value) {
  Pair(
      Label(cls, declaration),
      [=](benchmark::State& state) {
        auto f = Method<REALobject (*)(REALobject, REALobject)>(cls, declaration);
        REALobject a = NewWith(cls, self), b = NewWith(otherClass, other);
        for (auto _ : state) Release(f(a, b));
        Release(a);
        Release(b);
      },
      [=](benchmark::State& state) {
        PluginHost();
        REALobject a = NewWith(cls, self), b = NewWith(otherClass, other);
        for (auto _ : state) {
          // The receiver's value comes first and the argument's second, the same order as in f(a,
          // b). A value function for an operation that does not commute depends on this.
          const auto v = value(Read<Self>(a), Read<Other>(b));
          REALobject r = HostCalls().newInstance(resultClass);
          Write(r, v);
          Release(r);
        }
        Release(a);
        Release(b);
      });
}

// An instance method with doubles giving a new object of the class.
template <class Self, class Value, class... D>
void DoublesToObject(const char* cls, const char* declaration, Self self, Value value, D... doubles) {
  Pair(
      Label(cls, declaration),
      [=](benchmark::State& state) {
        // The argument types D become the parameter types of the called function, so callers must
        // pass literals such as 2.0. A plain 2 would deduce int and call the method through the
        // wrong signature.
        auto f = Method<REALobject (*)(REALobject, D...)>(cls, declaration);
        REALobject a = NewWith(cls, self);
        for (auto _ : state) {
          auto args = std::make_tuple(a, doubles...);
          // Makes the compiler treat the arguments as unknown, so it cannot work out the call from
          // the constants. The tuple is rebuilt on each pass, in the floor as well, to keep that
          // cost equal on both sides.
          benchmark::DoNotOptimize(args);
          Release(std::apply(f, args));
        }
        Release(a);
      },
      [=](benchmark::State& state) {
        PluginHost();
        REALobject a = NewWith(cls, self);
        for (auto _ : state) {
          auto args = std::make_tuple(doubles...);
          benchmark::DoNotOptimize(args);
          // The receiver is read from instance memory here and is not part of the tuple, which in
          // the floor holds only the doubles.
          const auto v = std::apply([&](auto... d) { return value(Read<Self>(a), d...); }, args);
          REALobject r = HostCalls().newInstance(cls);
          Write(r, v);
          Release(r);
        }
        Release(a);
      });
}

// An instance method giving a double or a boolean.
template <class Result, class Self, class Value>
void ToScalar(const char* cls, const char* declaration, Self self, Value value) {
  Pair(
      Label(cls, declaration),
      [=](benchmark::State& state) {
        auto f = Method<Result (*)(REALobject)>(cls, declaration);
        REALobject a = NewWith(cls, self);
        // Nothing else uses the result, so without DoNotOptimize the work that produces it could
        // be dropped, above all in the floor, where the arithmetic is inline.
        for (auto _ : state) benchmark::DoNotOptimize(f(a));
        Release(a);
      },
      [=](benchmark::State& state) {
        PluginHost();
        REALobject a = NewWith(cls, self);
        // The cast gives the floor the same result type as the method, which matters for the
        // predicates, where Result is RBBoolean.
        for (auto _ : state) benchmark::DoNotOptimize(static_cast<Result>(value(Read<Self>(a))));
        Release(a);
      });
}

// An instance method with one object argument giving a boolean.
template <class Self, class Other, class Value>
void ObjectToBool(const char* cls, const char* declaration, Self self, const char* otherClass, Other other,
                  Value value) {
  Pair(
      Label(cls, declaration),
      [=](benchmark::State& state) {
        auto f = Method<RBBoolean (*)(REALobject, REALobject)>(cls, declaration);
        REALobject a = NewWith(cls, self), b = NewWith(otherClass, other);
        for (auto _ : state) benchmark::DoNotOptimize(f(a, b));
        Release(a);
        Release(b);
      },
      [=](benchmark::State& state) {
        PluginHost();
        REALobject a = NewWith(cls, self), b = NewWith(otherClass, other);
        for (auto _ : state)
          benchmark::DoNotOptimize(static_cast<RBBoolean>(value(Read<Self>(a), Read<Other>(b))));
        Release(a);
        Release(b);
      });
}

// A shared method of n doubles (0 to 6) giving a new object of the class.
template <class Value, class... D>
void SharedToObject(const char* cls, const char* declaration, Value value, D... doubles) {
  Pair(
      Label(cls, declaration),
      [=](benchmark::State& state) {
        // With no doubles, D is empty: the function type becomes one without parameters, and
        // std::apply on the empty tuple calls it with none. That is how Zero, Null, Infinite and
        // Identity go through the same code as Make.
        auto f = Method<REALobject (*)(D...)>(cls, declaration);
        for (auto _ : state) {
          auto args = std::make_tuple(doubles...);
          benchmark::DoNotOptimize(args);
          Release(std::apply(f, args));
        }
      },
      [=](benchmark::State& state) {
        PluginHost();
        for (auto _ : state) {
          auto args = std::make_tuple(doubles...);
          benchmark::DoNotOptimize(args);
          const auto v = std::apply(value, args);
          REALobject r = HostCalls().newInstance(cls);
          Write(r, v);
          Release(r);
        }
      });
}

// A double property read and written through its accessors, against the
// field reached through forSystemUse.
void Property(const char* cls, const char* property, size_t offset) {
  Pair(
      std::string(cls) + ".get " + property,
      [=](benchmark::State& state) {
        auto get = Getter<double (*)(REALobject, int64_t)>(cls, property);
        // Writes all six doubles of kT whatever cls is, so cls must have room for 48 bytes of
        // instance data, as the transform class has.
        REALobject a = NewWith(cls, kT);
        for (auto _ : state) benchmark::DoNotOptimize(get(a, 0));
        Release(a);
      },
      [=](benchmark::State& state) {
        // The offset of the instance data comes from the class as registered and is counted from
        // the start of the object. It is fetched before the loop, so the floor times only the
        // field access.
        const int64_t base = PluginHost().findClass(cls)->forSystemUse;
        REALobject a = NewWith(cls, kT);
        for (auto _ : state) {
          double v;
          std::memcpy(&v, reinterpret_cast<char*>(a) + base + offset, sizeof v);
          benchmark::DoNotOptimize(v);
        }
        Release(a);
      });
  Pair(
      std::string(cls) + ".set " + property,
      [=](benchmark::State& state) {
        auto set = Setter<void (*)(REALobject, int64_t, double)>(cls, property);
        REALobject a = NewWith(cls, kT);
        double v = 7.5;
        for (auto _ : state) {
          benchmark::DoNotOptimize(v);
          set(a, 0, v);
          // Makes the compiler assume that memory is read here, so that each pass really stores.
          // Without it the floor's repeated memcpy to one address could shrink to a single store.
          benchmark::ClobberMemory();
        }
        Release(a);
      },
      [=](benchmark::State& state) {
        const int64_t base = PluginHost().findClass(cls)->forSystemUse;
        REALobject a = NewWith(cls, kT);
        double v = 7.5;
        for (auto _ : state) {
          benchmark::DoNotOptimize(v);
          std::memcpy(reinterpret_cast<char*>(a) + base + offset, &v, sizeof v);
          benchmark::ClobberMemory();
        }
        Release(a);
      });
}

// "New Class(x, y, ...)": the host makes the instance and runs the value
// constructor, against the same instance filled inline.
template <class Self, class... D>
void ValueConstructor(const char* cls, const char* declaration, D... doubles) {
  // The label is written out instead of taken from Label, which would cut the declaration down to
  // a bare "Constructor".
  Pair(
      std::string(cls) + ".Constructor(values)",
      [=](benchmark::State& state) {
        auto f = Method<void (*)(REALobject, D...)>(cls, declaration);
        for (auto _ : state) {
          // A new instance is needed on each pass because the constructor fills one in place and
          // returns nothing. It travels as the first tuple element, which is also where the
          // release below finds it.
          auto args = std::make_tuple(HostCalls().newInstance(cls), doubles...);
          benchmark::DoNotOptimize(args);
          std::apply(f, args);
          Release(std::get<0>(args));
        }
      },
      [=](benchmark::State& state) {
        PluginHost();
        for (auto _ : state) {
          auto args = std::make_tuple(doubles...);
          benchmark::DoNotOptimize(args);
          REALobject r = HostCalls().newInstance(cls);
          // The value's doubles in field order (a rectangle's are in two
          // nested records, so no one brace list suits every class).
          auto fields = [](auto... d) { return std::bit_cast<Self>(std::array<double, sizeof...(d)>{d...}); };
          // bit_cast compiles only if Self is exactly as large as the array, so a wrong number of
          // doubles is a compile error: two for a point (16 bytes), four for a rectangle (32
          // bytes).
          Write(r, std::apply(fields, args));
          Release(r);
        }
      });
}

// Has a pair of its own because the method returns nothing and hands back two objects through
// byref slots, which none of the templates above covers.
void Divide() {
  Pair(
      "CGRectVOK.Divide",
      [](benchmark::State& state) {
        auto f = Method<void (*)(REALobject, REALobject*, REALobject*, double, int64_t)>(
            kRect,
            "Divide(byref slice as CGRectVOK, byref remainder as CGRectVOK, amount as double, edge as "
            "integer)");
        REALobject a = NewWith(kRect, kR);
        REALobject slice = nullptr, remainder = nullptr;
        // Cuts 1.5 off the edge numbered 0, which is CGRectMinXEdge in the floor. For kR the slice
        // is (1, 2, 1.5, 4) and the remainder (2.5, 2, 1.5, 4). From the second pass on, the slots
        // come in still holding the objects of the pass before.
        for (auto _ : state) f(a, &slice, &remainder, 1.5, 0);
        Release(slice);
        Release(remainder);
        Release(a);
      },
      [](benchmark::State& state) {
        PluginHost();
        REALobject a = NewWith(kRect, kR);
        REALobject slice = nullptr, remainder = nullptr;
        for (auto _ : state) {
          // The slots are empty only on the first pass. Later they hold the previous results,
          // which must be released before being overwritten or two objects would leak per pass.
          if (slice) Release(slice);
          if (remainder) Release(remainder);
          CGRect s = CGRectZero, rest = CGRectZero;
          CGRectDivide(Read<CGRect>(a), &s, &rest, 1.5, CGRectMinXEdge);
          slice = NewWith(kRect, s);
          remainder = NewWith(kRect, rest);
        }
        // Releases the pair left by the last pass, which no further pass replaces.
        Release(slice);
        Release(remainder);
        Release(a);
      });
}

// Binary: the value handed to the host as a MemoryBlock, against the same
// host calls made inline (the guard, the block, its constructor, size and
// bytes).
template <class Self>
void Binary(const char* cls, Self self) {
  Pair(
      std::string(cls) + ".Binary",
      [=](benchmark::State& state) {
        auto f = Method<REALmemoryBlock (*)(REALobject)>(cls, "Binary as MemoryBlock");
        REALobject a = NewWith(cls, self);
        for (auto _ : state) Release(f(a));
        Release(a);
      },
      [=](benchmark::State& state) {
        PluginHost();
        REALobject a = NewWith(cls, self);
        // Carries the size into the guarded function and the block back out, since the guard
        // passes on nothing but one untyped pointer.
        struct Request {
          int64_t size;
          REALmemoryBlock block;
        };
        // Captures nothing, which is what lets the lambda convert to the plain function pointer
        // that the guard takes. For the same reason it fetches the host entries itself.
        const REALGuardedProc work = [](void* data) {
          auto* request = static_cast<Request*>(data);
          const Entries& host = HostCalls();
          REALmemoryBlock block = host.newInstance("MemoryBlock");
          // The constructor is looked up again on each pass on purpose: the lookup is one of the
          // host calls that this floor has to account for.
          auto construct = reinterpret_cast<MemoryBlockConstructorProc>(
              host.loadObjectMethod(block, "Constructor(bytes as Integer)"));
          construct(block, request->size);
          // The block is handed out only once its size is confirmed: at least 16 bytes for a
          // point, 48 for a transform.
          if (host.blockSize(block) >= request->size) request->block = block;
        };
        for (auto _ : state) {
          const Self value = Read<Self>(a);
          Request request{sizeof value, nullptr};
          // The guard returns the exception object it caught, or null when the function ran
          // through. A caught object is a reference to be released here.
          if (REALobject caught = HostCalls().guard(work, &request)) Release(caught);
          std::memcpy(HostCalls().blockPointer(request.block), &value, sizeof value);
          Release(request.block);
        }
        Release(a);
      });
}

}  // namespace

// Each entry names a method by its declaration and gives the CoreGraphics call that computes the
// same value. The two must agree in meaning, argument order and constants, because nothing here
// compares their results: a mismatch would only show up as a misleading difference in time.
void RegisterGeometry() {
  // Point and size.
  ObjectToObject(kPoint, "ApplyAffineTransform(p as CGAffineTransformVOK) as CGPointVOK", kP, kTransform, kT,
                 kPoint, [](CGPoint p, CGAffineTransform t) { return CGPointApplyAffineTransform(p, t); });
  // Both operands are equal, here and in the other equality benchmarks, so no early mismatch can
  // cut the comparison short.
  ObjectToBool(kPoint, "Equal(p as CGPointVOK) as boolean", kP, kPoint, kP,
               [](CGPoint a, CGPoint b) { return CGPointEqualToPoint(a, b); });
  // A size ignores the translation: the width is 2*4 - 0.5*5 = 5.5 and the height 0.5*4 + 2*5 =
  // 12.
  ObjectToObject(kSize, "ApplyAffineTransform(p as CGAffineTransformVOK) as CGSizeVOK", kS, kTransform, kT,
                 kSize, [](CGSize s, CGAffineTransform t) { return CGSizeApplyAffineTransform(s, t); });
  ObjectToBool(kSize, "Equal(p as CGSizeVOK) as boolean", kS, kSize, kS,
               [](CGSize a, CGSize b) { return CGSizeEqualToSize(a, b); });
  SharedToObject(kPoint, "Zero as CGPointVOK", [] { return CGPointZero; });
  SharedToObject(kSize, "Zero as CGSizeVOK", [] { return CGSizeZero; });
  SharedToObject(
      kPoint, "Make(x as double, y as double) as CGPointVOK",
      [](double x, double y) { return CGPointMake(x, y); }, 1.0, 2.0);
  SharedToObject(
      kSize, "Make(width as double, height as double) as CGSizeVOK",
      [](double w, double h) { return CGSizeMake(w, h); }, 1.0, 2.0);
  ValueConstructor<CGPoint>(kPoint, "Constructor(x as double, y as double)", 2.0, 3.0);

  // Rectangle.
  struct Measure {
    const char* declaration;
    double (*layer)(CGRect);
  };
  // The CoreGraphics functions share one signature, so a pointer to each can serve directly as the
  // value function. For kR the results are 1, 2, 2.5, 4, 4 and 6, in the order listed.
  for (const Measure& m :
       {Measure{"MinX as double", CGRectGetMinX}, Measure{"MinY as double", CGRectGetMinY},
        Measure{"MidX as double", CGRectGetMidX}, Measure{"MidY as double", CGRectGetMidY},
        Measure{"MaxX as double", CGRectGetMaxX}, Measure{"MaxY as double", CGRectGetMaxY}}) {
    ToScalar<double>(kRect, m.declaration, kR, m.layer);
  }
  // False for kR, as are the next two: it has a positive size and is neither the null nor the
  // infinite rectangle.
  ToScalar<RBBoolean>(kRect, "IsEmpty as boolean", kR, [](CGRect r) { return CGRectIsEmpty(r); });
  ToScalar<RBBoolean>(kRect, "IsNull as boolean", kR, [](CGRect r) { return CGRectIsNull(r); });
  ToScalar<RBBoolean>(kRect, "IsInfinite as boolean", kR, [](CGRect r) { return CGRectIsInfinite(r); });
  // kR has a positive size and whole coordinates, so Standardize and Integral both give it back
  // unchanged. What is timed is the path of a rectangle that needs no correction.
  ToObject(kRect, "Standardize as CGRectVOK", kR, kRect, [](CGRect r) { return CGRectStandardize(r); });
  ToObject(kRect, "Integral as CGRectVOK", kR, kRect, [](CGRect r) { return CGRectIntegral(r); });
  // An inset moves both sides, so the size shrinks by twice the amounts: kR becomes (1.5, 2.25, 2,
  // 3.5). The offset below gives the same origin but keeps the size at 3 by 4.
  DoublesToObject(
      kRect, "Inset(dx as double, dy as double) as CGRectVOK", kR,
      [](CGRect r, double dx, double dy) { return CGRectInset(r, dx, dy); }, 0.5, 0.25);
  DoublesToObject(
      kRect, "Offset(dx as double, dy as double) as CGRectVOK", kR,
      [](CGRect r, double dx, double dy) { return CGRectOffset(r, dx, dy); }, 0.5, 0.25);
  // The smallest rectangle around both: x 1 to 7 and y 1 to 6, which is (1, 1, 6, 5).
  ObjectToObject(kRect, "Union(r as CGRectVOK) as CGRectVOK", kR, kRect, kR2, kRect,
                 [](CGRect a, CGRect b) { return CGRectUnion(a, b); });
  // The common part is x 2 to 4 and y 2 to 3, so (2, 2, 2, 1), a real overlap and not the null
  // rectangle.
  ObjectToObject(kRect, "Intersection(r as CGRectVOK) as CGRectVOK", kR, kRect, kR2, kRect,
                 [](CGRect a, CGRect b) { return CGRectIntersection(a, b); });
  // The transform turns the rectangle, so the result is the box around its four mapped corners: x
  // runs from 9 to 17 and y from 24.5 to 34, giving (9, 24.5, 8, 9.5).
  ObjectToObject(kRect, "ApplyAffineTransform(a as CGAffineTransformVOK) as CGRectVOK", kR, kTransform, kT,
                 kRect, [](CGRect r, CGAffineTransform t) { return CGRectApplyAffineTransform(r, t); });
  ObjectToBool(kRect, "Equal(r as CGRectVOK) as boolean", kR, kRect, kR,
               [](CGRect a, CGRect b) { return CGRectEqualToRect(a, b); });
  ObjectToBool(kRect, "ContainsPoint(r as CGPointVOK) as boolean", kR, kPoint, kP,
               [](CGRect r, CGPoint p) { return CGRectContainsPoint(r, p); });
  // False, because kR2 reaches x = 7 and kR ends at 4. The intersection test below is true for the
  // same pair.
  ObjectToBool(kRect, "ContainsRect(r as CGRectVOK) as boolean", kR, kRect, kR2,
               [](CGRect a, CGRect b) { return CGRectContainsRect(a, b); });
  ObjectToBool(kRect, "IntersectsRect(r as CGRectVOK) as boolean", kR, kRect, kR2,
               [](CGRect a, CGRect b) { return CGRectIntersectsRect(a, b); });
  Divide();
  SharedToObject(kRect, "Infinite as CGRectVOK", [] { return CGRectInfinite; });
  SharedToObject(kRect, "Null as CGRectVOK", [] { return CGRectNull; });
  SharedToObject(kRect, "Zero as CGRectVOK", [] { return CGRectZero; });
  SharedToObject(
      kRect, "Make(x as double, y as double, width as double, height as double) as CGRectVOK",
      [](double x, double y, double w, double h) { return CGRectMake(x, y, w, h); }, 1.0, 2.0, 3.0, 4.0);
  ValueConstructor<CGRect>(kRect, "Constructor(x as double, y as double, width as double, height as double)",
                           1.0, 2.0, 3.0, 4.0);

  // Transform.
  ObjectToObject(kTransform, "Concat(t as CGAffineTransformVOK) as CGAffineTransformVOK", kT, kTransform, kT2,
                 kTransform,
                 [](CGAffineTransform a, CGAffineTransform b) { return CGAffineTransformConcat(a, b); });
  ObjectToObject(kTransform, "Operator_Multiply(other as CGAffineTransformVOK) as CGAffineTransformVOK", kT,
                 kTransform, kT2, kTransform,
                 [](CGAffineTransform a, CGAffineTransform b) { return CGAffineTransformConcat(a, b); });
  // Here the receiver is the right-hand operand, so the floor swaps the two. The order shows in
  // the numbers: kT2 before kT gives the offset (18, 13.5), not (13, 16).
  ObjectToObject(kTransform, "Operator_MultiplyRight(other as CGAffineTransformVOK) as CGAffineTransformVOK",
                 kT, kTransform, kT2, kTransform,
                 [](CGAffineTransform a, CGAffineTransform b) { return CGAffineTransformConcat(b, a); });
  ToObject(kTransform, "Invert as CGAffineTransformVOK", kT, kTransform,
           [](CGAffineTransform t) { return CGAffineTransformInvert(t); });
  // The scaling acts before the existing transform, so it multiplies a and b by 2 and c and d by 3
  // and leaves the offset at (10, 20).
  DoublesToObject(
      kTransform, "Scale(sx as double, sy as double) as CGAffineTransformVOK", kT,
      [](CGAffineTransform t, double x, double y) { return CGAffineTransformScale(t, x, y); }, 2.0, 3.0);
  // The shift also acts before kT and is mapped by it: the new offset is (12.5, 27), not (12, 23).
  DoublesToObject(
      kTransform, "Translate(tx as double, ty as double) as CGAffineTransformVOK", kT,
      [](CGAffineTransform t, double x, double y) { return CGAffineTransformTranslate(t, x, y); }, 2.0, 3.0);
  DoublesToObject(
      kTransform, "Rotate(angle as double) as CGAffineTransformVOK", kT,
      [](CGAffineTransform t, double a) { return CGAffineTransformRotate(t, a); }, 0.5);
  ToScalar<RBBoolean>(kTransform, "IsIdentity as boolean", kT,
                      [](CGAffineTransform t) { return CGAffineTransformIsIdentity(t); });
  ObjectToBool(
      kTransform, "EqualToTransform(t as CGAffineTransformVOK) as boolean", kT, kTransform, kT,
      [](CGAffineTransform a, CGAffineTransform b) { return CGAffineTransformEqualToTransform(a, b); });
  SharedToObject(kTransform, "Identity as CGAffineTransformVOK", [] { return CGAffineTransformIdentity; });
  SharedToObject(
      kTransform, "MakeTranslation(tx as double, ty as double) as CGAffineTransformVOK",
      [](double x, double y) { return CGAffineTransformMakeTranslation(x, y); }, 1.0, 2.0);
  SharedToObject(
      kTransform, "MakeScale(sx as double, sy as double) as CGAffineTransformVOK",
      [](double x, double y) { return CGAffineTransformMakeScale(x, y); }, 1.0, 2.0);
  SharedToObject(
      kTransform, "MakeRotation(angle as double) as CGAffineTransformVOK",
      [](double a) { return CGAffineTransformMakeRotation(a); }, 0.5);
  // The defaults for tx and ty exist only in the declaration. A call through the function pointer
  // has to pass all six doubles.
  SharedToObject(
      kTransform,
      "Make(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as double = 0.0) "
      "as CGAffineTransformVOK",
      [](double a, double b, double c, double d, double tx, double ty) {
        return CGAffineTransformMake(a, b, c, d, tx, ty);
      },
      1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
  // tx follows four doubles, so its offset is 32 bytes into the instance data.
  Property(kTransform, "TX", offsetof(CGAffineTransform, tx));

  Binary(kPoint, kP);
  Binary(kTransform, kT);
}

}  // namespace bench
