# The package's entries, exactly and in order, with fixed modes and times,
# and the library inside: built for its platform folder, exporting only the
# entry point.
include("${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake")

set(expected
  "Quarvelind/"
  "Quarvelind/Build Resources/"
  "Quarvelind/Build Resources/${PLATFORM_FOLDER}/"
  "${packaged_library}"
  "Quarvelind/IDE Resources/"
  "Quarvelind/IDE Resources/Help/"
  "${packaged_help}")

run(unzip -Z1 "${PACKAGE}")
string(STRIP "${run_output}" listing)
string(REPLACE "\n" ";" entries "${listing}")
if(NOT entries STREQUAL expected)
  string(REPLACE "\n" "\n  " listing "${listing}")
  list(JOIN expected "\n  " want)
  message(FATAL_ERROR "The package's entries are\n  ${listing}\nnot\n  ${want}")
endif()

# zipinfo -T: mode, ..., yyyymmdd.hhmmss, name. Without extended-time fields
# this is the stored DOS time, so it reads the same in every time zone.
string(SUBSTRING "${ENTRY_TIME}" 0 8 date)
string(SUBSTRING "${ENTRY_TIME}" 8 4 minute)
string(SUBSTRING "${ENTRY_TIME}" 13 2 second)
set(entry_time "${date}.${minute}${second}")
run(unzip -Z -T "${PACKAGE}")
string(REPLACE "\n" ";" lines "${run_output}")
foreach(entry IN LISTS expected)
  if(entry MATCHES "/$")
    set(mode "drwxr-xr-x")
  elseif(entry STREQUAL packaged_library)
    set(mode "-rwxr-xr-x")
  else()
    set(mode "-rw-r--r--")
  endif()
  set(found FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([-dl][-rwxsStT]+) .* ([0-9]+\\.[0-9]+) (.+)$" AND CMAKE_MATCH_3 STREQUAL entry)
      set(found TRUE)
      if(NOT CMAKE_MATCH_1 STREQUAL mode OR NOT CMAKE_MATCH_2 STREQUAL entry_time)
        message(FATAL_ERROR "${entry} has mode ${CMAKE_MATCH_1} and time ${CMAKE_MATCH_2}, "
                            "not ${mode} and ${entry_time}")
      endif()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "zipinfo does not show ${entry}:\n${run_output}")
  endif()
endforeach()

# No owner, extended-time or other extra fields, which would carry the
# builder's user and clock.
run(unzip -Z -v "${PACKAGE}")
string(REGEX MATCHALL "length of extra field: +[0-9]+ bytes" fields "${run_output}")
string(REGEX MATCHALL "length of extra field: +0 bytes" empty_fields "${run_output}")
list(LENGTH expected entry_count)
list(LENGTH fields field_count)
list(LENGTH empty_fields empty_count)
if(NOT field_count EQUAL entry_count OR NOT empty_count EQUAL entry_count)
  math(EXPR carrying "${entry_count} - ${empty_count}")
  message(FATAL_ERROR "${carrying} of the ${entry_count} entries carry extra fields (owner, extended times)")
endif()

unpack()
set(library "${WORK}/unpacked/${packaged_library}")
if(PLATFORM_FOLDER STREQUAL "Linux x86-64")
  run(readelf -h "${library}")
  foreach(field "Class: +ELF64" "Type: +DYN" "Machine: +Advanced Micro Devices X86-64")
    if(NOT run_output MATCHES "\n +${field}")
      message(FATAL_ERROR "${packaged_library} is not an x86-64 shared library (no ${field}):\n${run_output}")
    endif()
  endforeach()
  run(nm -D --defined-only "${library}")
  set(entry_symbol "REALPluginMain")
else()
  string(REGEX REPLACE "^Mac " "" arch "${PLATFORM_FOLDER}")
  string(REPLACE "x86-64" "x86_64" arch "${arch}")
  run(lipo -archs "${library}")
  string(STRIP "${run_output}" archs)
  if(NOT archs STREQUAL arch)
    message(FATAL_ERROR "${packaged_library} holds ${archs}, not ${arch}")
  endif()
  run(nm -gU "${library}")
  set(entry_symbol "_REALPluginMain")
endif()
string(STRIP "${run_output}" symbols)
string(REPLACE "\n" ";" symbols "${symbols}")
set(names "")
foreach(line IN LISTS symbols)
  if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    message(FATAL_ERROR "Cannot read nm's line: ${line}")
  endif()
  list(APPEND names "${CMAKE_MATCH_1}")
endforeach()
if(NOT names STREQUAL entry_symbol)
  message(FATAL_ERROR "${packaged_library} exports ${names}, not only ${entry_symbol}")
endif()
