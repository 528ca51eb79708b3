# Linux arm64 (AArch64) cross build with Debian's g++-aarch64-linux-gnu; the
# arm64 libraries (libffi, ICU, GoogleTest, Google Benchmark) come from
# multiarch (dpkg --add-architecture arm64). Tests run under qemu-aarch64, so
# no binfmt handler is needed, with the machine's own root as its library
# prefix: the loader and the C library then both come from the arm64
# multiarch glibc. (With the cross toolchain's root, an older build of the
# same glibc, its loader met the multiarch C library, found first beside
# libffi and ICU, and a Release plughost hung in pthread_create.)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")

find_program(QUARVELIND_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUARVELIND_QEMU_AARCH64} -L /)

# Headers and libraries from the arm64 multiarch folders, programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
