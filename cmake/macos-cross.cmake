# The Mac library built on Linux: clang 14 for x86_64 and arm64 macOS 11,
# linked by ld64.lld against the stub SDK in cmake/macos-sdk (the project's
# own Darwin headers and text stubs; no part of Apple's SDK) with Debian's
# libc++ 14 headers. The tree builds the plug-in and the probe only; the
# native build's host and tests load them (QUARVELIND_MAC_LIBRARIES_ONLY).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 20.0)  # Darwin 20 is macOS 11

set(QUARVELIND_MACOS_SDK ${CMAKE_CURRENT_LIST_DIR}/macos-sdk)
set(CMAKE_OSX_SYSROOT ${QUARVELIND_MACOS_SDK} CACHE PATH "")
set(CMAKE_OSX_DEPLOYMENT_TARGET 11.0 CACHE STRING "")
set(QUARVELIND_PLUGIN_ARCHITECTURES "x86_64;arm64" CACHE STRING "")

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET x86_64-apple-macos11)
set(CMAKE_CXX_COMPILER_TARGET x86_64-apple-macos11)
set(CMAKE_STRIP /usr/bin/llvm-strip-14 CACHE FILEPATH "")
set(CMAKE_INSTALL_NAME_TOOL /usr/bin/llvm-install-name-tool-14 CACHE FILEPATH "")
set(CMAKE_AR /usr/bin/llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-14 CACHE FILEPATH "")

# clang runs "lipo" to join the slices of a universal file: LLVM's, found
# by -B in a folder of the build tree.
set(QUARVELIND_MACOS_TOOLS ${CMAKE_BINARY_DIR}/macos-tools)
file(MAKE_DIRECTORY ${QUARVELIND_MACOS_TOOLS})
file(CREATE_LINK /usr/bin/llvm-lipo-14 ${QUARVELIND_MACOS_TOOLS}/lipo SYMBOLIC)

# libc++ (Debian's headers, which clang finds through /usr/include/c++/v1)
# with the settings macOS's libc++ has: libcxx-site's __config_site comes
# first and turns the vendor availability annotations on, so a libc++ symbol
# macOS 11 lacks is refused (plugin/CMakeLists.txt makes that an error).
set(CMAKE_C_FLAGS_INIT "-B${QUARVELIND_MACOS_TOOLS}")
set(CMAKE_CXX_FLAGS_INIT "-B${QUARVELIND_MACOS_TOOLS} -stdlib=libc++")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${QUARVELIND_MACOS_SDK}/libcxx-site)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld")

set(CMAKE_FIND_ROOT_PATH ${QUARVELIND_MACOS_SDK})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QUARVELIND_MAC_LIBRARIES_ONLY ON)
