# Archives that are the same bytes wherever and whenever they are made: the
# Xojo package (a zip) and the release's bundles (zip or tar.gz).
#
# quarvelind_archive_entries(<var> <stage>)
#   Every folder (ending in "/") and file under <stage>, relative to it, in
#   sorted order: an archive's order fixed by the names alone.
#
# quarvelind_write_archive(<output> <stage> <entry>... [EXECUTABLES <entry>...])
#   Writes the entries of <stage> (relative paths, folders ending in "/"), in
#   the order given, into <output>: a gzip-compressed tar when the name ends
#   in .tar.gz (written by GNU tar), else a zip. Folders and the EXECUTABLES get mode 0755, other
#   files 0644, and every entry one fixed time (set on the staged files, so
#   the stage is changed); the zip holds no owner or extended-time fields and
#   its DOS times are read in UTC; the tar holds owner and group 0 without
#   names, and gzip no file name or time.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

# Every entry's time (touch -t form, read in UTC).
set(QUARVELIND_ENTRY_TIME 202401010000.00)

function(quarvelind_archive_entries out stage)
  file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
  set(entries "")
  foreach(entry IN LISTS found)
    if(IS_DIRECTORY "${stage}/${entry}")
      list(APPEND entries "${entry}/")
    else()
      list(APPEND entries "${entry}")
    endif()
  endforeach()
  list(SORT entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# quarvelind_gnu_tar(<var>): GNU tar (gtar, or a tar that is GNU's), or empty.
function(quarvelind_gnu_tar out)
  find_program(QUARVELIND_TAR NAMES gtar tar)
  set(${out} "" PARENT_SCOPE)
  if(QUARVELIND_TAR)
    execute_process(COMMAND "${QUARVELIND_TAR}" --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(version MATCHES "GNU tar")
      set(${out} "${QUARVELIND_TAR}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(quarvelind_write_archive output stage)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXECUTABLES")
  set(entries ${arg_UNPARSED_ARGUMENTS})
  if(NOT entries)
    message(FATAL_ERROR "quarvelind_write_archive(${output}): no entries")
  endif()
  set(ENV{TZ} UTC)
  foreach(entry IN LISTS entries)
    if(NOT EXISTS "${stage}/${entry}")
      message(FATAL_ERROR "quarvelind_write_archive(${output}): ${stage} holds no ${entry}")
    endif()
    if(entry MATCHES "/$" OR entry IN_LIST arg_EXECUTABLES)
      file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    run(touch -t "${QUARVELIND_ENTRY_TIME}" "${stage}/${entry}")
  endforeach()

  # Written beside the output and moved there: zip adds to an archive that
  # exists, and a failed run leaves no half archive under the real name.
  file(REMOVE "${output}.new")
  if(output MATCHES "\\.tar\\.gz$")
    # GNU tar's own options fix the owner; the entries are named one by one,
    # so their order is the one given.
    quarvelind_gnu_tar(tar)
    if(NOT tar)
      message(FATAL_ERROR "quarvelind_write_archive(${output}): a tar.gz is written with GNU tar, not found")
    endif()
    find_program(QUARVELIND_GZIP gzip REQUIRED)
    execute_process(COMMAND "${tar}" --format=ustar --no-recursion --owner=0 --group=0 --numeric-owner
                            -cf - -- ${entries}
                    COMMAND "${QUARVELIND_GZIP}" -9 -n
                    WORKING_DIRECTORY "${stage}" OUTPUT_FILE "${output}.new"
                    RESULTS_VARIABLE rcs ERROR_VARIABLE err)
    if(NOT rcs STREQUAL "0;0")
      message(FATAL_ERROR "tar | gzip failed (${rcs}): ${err}")
    endif()
  else()
    # Info-ZIP's zip rather than cmake -E tar, which writes each file's owner.
    # The build's (ZIP) if it names one; zip also takes options from ZIPOPT and ZIP.
    if(ZIP)
      set(zip "${ZIP}")
    else()
      find_program(QUARVELIND_ZIP_FOUND zip REQUIRED)
      set(zip "${QUARVELIND_ZIP_FOUND}")
    endif()
    unset(ENV{ZIPOPT})
    unset(ENV{ZIP})
    execute_process(COMMAND "${zip}" -X -q -9 "${output}.new" ${entries}
                    WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "zip failed (${rc}): ${err}")
    endif()
  endif()
  file(RENAME "${output}.new" "${output}")
endfunction()
