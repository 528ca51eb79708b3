# With QUARVELIND_PORTABLE_PLUGHOST the host links libffi and ICU statically, so
# that plughost, linked with its C++ runtime too, needs nothing of the system
# beyond glibc and libgcc_s and runs wherever the plug-in does. Of ICU's 31 MB
# of data only what is read is linked in: the alias table and the two
# table-driven converters text_icu.cpp names ("macintosh", "windows-1252";
# the others it names are algorithmic and need no data), and the locales'
# own resources and their currencies' (top-level and curr/ .res, about 11 MB),
# which a number format of plughost's Locale opens
# (tools/plughost/locale_class.cpp); no collation, break rules, time zones or
# names of units, languages and regions.
set(icu_data_items "^(cnvalias\\.icu|macos-0_2-10\\.2\\.cnv|ibm-5348_P100-1997\\.cnv|(curr/)?[^/]+\\.res)$")

find_package(Threads REQUIRED)
find_library(QUARVELIND_FFI_STATIC NAMES libffi_pic.a libffi.a HINTS ${FFI_LIBRARY_DIRS})
find_library(QUARVELIND_ICUUC_STATIC NAMES libicuuc.a)
find_library(QUARVELIND_ICUDATA_STATIC NAMES libicudata.a)
find_program(QUARVELIND_ICUPKG icupkg PATHS /usr/sbin)
find_program(QUARVELIND_GENCCODE genccode PATHS /usr/sbin)
foreach(found QUARVELIND_FFI_STATIC QUARVELIND_ICUUC_STATIC QUARVELIND_ICUDATA_STATIC QUARVELIND_ICUPKG
              QUARVELIND_GENCCODE)
  if(NOT ${found})
    message(FATAL_ERROR "QUARVELIND_PORTABLE_PLUGHOST needs libffi.a, libicuuc.a and libicudata.a (Debian's "
                        "libffi-dev and libicu-dev) and ICU's icupkg and genccode (icu-devtools); ${found} is "
                        "not found. Install them, or configure with -DQUARVELIND_PORTABLE_PLUGHOST=OFF for a "
                        "plughost on the system's shared libraries.")
  endif()
endforeach()
if(NOT ICU_VERSION MATCHES "^([0-9]+)")
  message(FATAL_ERROR "No ICU version found (ICU_VERSION is '${ICU_VERSION}')")
endif()
set(icu_major ${CMAKE_MATCH_1})
# ICU names its data package for its version and byte order; both Linux
# targets are little-endian.
set(icu_package icudt${icu_major}l)
set(icu_data_c ${CMAKE_CURRENT_BINARY_DIR}/${icu_package}_dat.c)
add_custom_command(
  OUTPUT ${icu_data_c}
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=${QUARVELIND_ICUDATA_STATIC} -DPACKAGE=${icu_package}
          -DAR=${CMAKE_AR} -DOBJCOPY=${CMAKE_OBJCOPY} -DICUPKG=${QUARVELIND_ICUPKG}
          -DGENCCODE=${QUARVELIND_GENCCODE} "-DITEMS=${icu_data_items}" -DOUTPUT=${icu_data_c}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/icu_data.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/icu_data.cmake ${CMAKE_CURRENT_SOURCE_DIR}/static_libraries.cmake
  COMMENT "Taking the host's ICU data out of ${QUARVELIND_ICUDATA_STATIC}"
  VERBATIM)
# The data after libicuuc.a on the link line, so the archive's reference to
# the package's entry point finds it; genccode names the entry after the
# package's file, ICU looks for it without the byte order.
add_library(host_icu_data STATIC ${icu_data_c})
set_target_properties(host_icu_data PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(host_icu_data PRIVATE ${ICU_INCLUDE_DIRS})
target_compile_definitions(host_icu_data PRIVATE ${icu_package}_dat=icudt${icu_major}_dat)
target_include_directories(emulated_host PUBLIC ${ICU_INCLUDE_DIRS} ${FFI_INCLUDE_DIRS})
target_link_libraries(emulated_host PUBLIC ${QUARVELIND_FFI_STATIC} ${QUARVELIND_ICUUC_STATIC} host_icu_data
                      ${CMAKE_DL_LIBS} Threads::Threads)
