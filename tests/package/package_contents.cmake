# The package's entries, exactly and in order, with fixed modes and times.
# The libraries themselves are package_platforms.cmake's. By default the
# build's own package; -DCHECK_PACKAGE=<file> -DFOLDERS=<folders> checks a
# merged one.
include("${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake")
include("${package_scripts}/platforms.cmake")

if(DEFINED CHECK_PACKAGE)
  set(PACKAGE "${CHECK_PACKAGE}")
endif()
if(NOT DEFINED FOLDERS)
  set(FOLDERS "${PLATFORM_FOLDER}")
endif()
set(expected "Quarvelind/" "Quarvelind/Build Resources/")
set(libraries "")
foreach(row IN LISTS QUARVELIND_PLATFORMS)
  quarvelind_platform("${row}" p)
  if(p_FOLDER IN_LIST FOLDERS)
    list(APPEND expected "Quarvelind/Build Resources/${p_FOLDER}/" "Quarvelind/Build Resources/${p_FOLDER}/${p_LIBRARY}")
    list(APPEND libraries "Quarvelind/Build Resources/${p_FOLDER}/${p_LIBRARY}")
  endif()
endforeach()
list(APPEND expected "Quarvelind/IDE Resources/" "Quarvelind/IDE Resources/Help/" "${packaged_help}"
     "Quarvelind/LICENSE.txt")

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
  elseif(entry IN_LIST libraries)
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

# The licence travels with the library, as the checkout's LICENSE says it.
run(unzip -p "${PACKAGE}" "Quarvelind/LICENSE.txt")
file(READ "${package_scripts}/../LICENSE" license)
if(NOT run_output STREQUAL license)
  message(FATAL_ERROR "The package's Quarvelind/LICENSE.txt is not the checkout's LICENSE")
endif()
