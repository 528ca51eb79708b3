// Built where libstdc++ is linked into the library (Linux, Windows). Its
// exception code keeps an emergency pool (72 KB on a 64-bit system), to throw
// from when memory runs out, allocated as the library is loaded and never
// freed by the library itself: every load and unload would lose it. libstdc++
// gives __gnu_cxx::__freeres for leak checkers, which returns the pool; it is
// called here as the library is unloaded, when nothing of this library runs
// any more. (libstdc++ 13 can be told to make no pool at all, but only
// through GLIBCXX_TUNABLES in the process's environment, which is the host's,
// and libstdc++ 12 cannot.)
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

struct PoolAtUnload {
  ~PoolAtUnload() { __gnu_cxx::__freeres(); }
} poolAtUnload;

}  // namespace
