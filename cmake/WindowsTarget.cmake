# What a Windows build needs besides the toolchain: Wine to run the programs it
# builds (tests, discovery, the package's plughost run), GoogleTest from the
# sources Debian installs, and libffi and PCRE2 from Debian's source packages.

# Wine, headless and quiet, in a prefix of this build tree's own. The prefix is
# made here, once: Wine's first start takes seconds and two tests making the
# same prefix at once would race.
find_program(QUARVELIND_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUARVELIND_WINE NAMES wine64 wine REQUIRED)
set(QUARVELIND_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(QUARVELIND_WINE_ENV
  WINEPREFIX=${QUARVELIND_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
  DISPLAY=)
if(NOT EXISTS ${QUARVELIND_WINEPREFIX}/system.reg)
  message(STATUS "Making the Wine prefix ${QUARVELIND_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${QUARVELIND_WINE_ENV} ${QUARVELIND_WINE} wineboot --init
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${QUARVELIND_WINE_ENV} wineserver --wait
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS ${QUARVELIND_WINEPREFIX}/system.reg)
    message(FATAL_ERROR "Wine could not make its prefix (${result})")
  endif()
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${QUARVELIND_WINE_ENV} ${QUARVELIND_WINE})

# printf and its family from MinGW's C99 implementation, not msvcrt's: the
# plug-in's texts ("%lld", "%zu", "%f", truncation by snprintf) come out as
# with glibc.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# GoogleTest's own sources, with its own warning settings.
if(BUILD_TESTING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
  foreach(name gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${name})
      add_library(GTest::${name} ALIAS ${name})
    endif()
  endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
quarvelind_mingw_libffi()
quarvelind_mingw_pcre2()
