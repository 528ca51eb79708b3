# cmake -DINPUTS=<build>/package/package_inputs.cmake -P tests/package/plughost_needs.cmake
#
# The build's plughost, which a release bundles, runs wherever its platform's plug-in loads:
# on Linux it needs no glibc symbol version newer than the platform's row in
# package/platforms.cmake, no libgcc_s version newer than the row's, no C++
# standard library of the system (GLIBCXX_, CXXABI_) and no shared library
# but glibc's own and libgcc_s, the unwinder it shares with the plug-in; on
# Windows it imports only from KERNEL32.dll and msvcrt.dll.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../package/platforms.cmake")
include("${INPUTS}")
set(FOLDER "${PLATFORM_FOLDER}")

set(glibc_libraries "libc\\.so\\.6|libm\\.so\\.6|libdl\\.so\\.2|libpthread\\.so\\.0|librt\\.so\\.1|ld-linux-[a-z0-9-]+\\.so\\.[0-9]")

quarvelind_platform_row(row "${FOLDER}")
if(NOT row)
  message(FATAL_ERROR "No platform folder ${FOLDER} in package/platforms.cmake")
endif()
quarvelind_platform("${row}" p)
file(READ "${PLUGHOST}" magic LIMIT 4 HEX)
if(magic STREQUAL "7f454c46")
  quarvelind_elf_needs(needs "${PLUGHOST}")
  if(NOT needs_VERSIONS)
    message(FATAL_ERROR "${PLUGHOST} has no versioned needs: not the listing readelf gives of a program")
  endif()
  foreach(need IN LISTS needs_VERSIONS)
    if(need MATCHES "^GLIBC_([0-9.]+)$")
      if(CMAKE_MATCH_1 VERSION_GREATER p_GLIBC)
        message(FATAL_ERROR "${PLUGHOST} needs ${need}; the ${FOLDER} plug-in loads on glibc ${p_GLIBC}")
      endif()
    elseif(need MATCHES "^GCC_([0-9.]+)$")
      if(NOT p_GCC OR CMAKE_MATCH_1 VERSION_GREATER p_GCC)
        message(FATAL_ERROR "${PLUGHOST} needs ${need}; the ${FOLDER} plug-in loads with the libgcc_s of GCC ${p_GCC}")
      endif()
    else()
      message(FATAL_ERROR "${PLUGHOST} needs ${need}: only glibc's and libgcc_s's public versions may be needed")
    endif()
  endforeach()
  foreach(needed IN LISTS needs_LIBRARIES)
    if(NOT needed MATCHES "^(${glibc_libraries}|libgcc_s\\.so\\.1)$")
      message(FATAL_ERROR "${PLUGHOST} needs ${needed}: it must carry it (linked statically)")
    endif()
  endforeach()
  message(STATUS "${PLUGHOST}: glibc ${p_GLIBC} at most, libgcc_s up to GCC_${p_GCC}, nothing else")
else()
  quarvelind_check_windows_needs("${PLUGHOST}")
  message(STATUS "${PLUGHOST}: imports only from KERNEL32.dll and msvcrt.dll")
endif()
