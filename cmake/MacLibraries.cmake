# The mac preset: this x86-64 Linux tree's host, plughost and tests run the
# Mac library. The macos-cross tree in QUARVELIND_MAC_TREE (configured here
# once, built with this tree) makes the universal plug-in and probe; the
# host's Mach-O loader runs their x86_64 slice, CoreGraphics answered by the
# portable layer and NSLog by a writer to standard error.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  message(FATAL_ERROR "QUARVELIND_MAC_TREE needs an x86-64 Linux build: the host runs the Mac library's x86_64 slice")
endif()
if(NOT EXISTS ${QUARVELIND_MAC_TREE}/CMakeCache.txt)
  message(STATUS "Configuring the Mac libraries' tree ${QUARVELIND_MAC_TREE}")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset macos-cross WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --preset macos-cross failed:\n${out}\n${err}")
  endif()
endif()
set(QUARVELIND_PLUGIN_FILE ${QUARVELIND_MAC_TREE}/plugin/Quarvelind.dylib)
set(QUARVELIND_PLUGIN_FILE_NAME Quarvelind.dylib)
set(QUARVELIND_PROBE_FILE ${QUARVELIND_MAC_TREE}/tests/support/QuarvelindProbe.dylib)
# LLVM's strip reads Mach-O; the package keeps the entry point (-x).
find_program(QUARVELIND_PLUGIN_STRIP NAMES llvm-strip-14 llvm-strip REQUIRED)
set(QUARVELIND_PLUGIN_STRIP_OPTIONS -x)
add_custom_target(mac_libraries ALL
  COMMAND ${CMAKE_COMMAND} --build ${QUARVELIND_MAC_TREE}
  BYPRODUCTS ${QUARVELIND_PLUGIN_FILE} ${QUARVELIND_PROBE_FILE}
  COMMENT "Building the Mac libraries in ${QUARVELIND_MAC_TREE}"
  USES_TERMINAL)
