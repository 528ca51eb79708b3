# package/archive.cmake: the same files staged in two folders of different
# names, made in different orders with different times and permissions, give
# the same zip and the same tar.gz; the tar lists its entries in sorted order
# with owner 0/0, the fixed time, and 0755 only for folders and executables.
# Without GNU tar (a Mac's tar is another), the zip alone.
#   cmake -DSOURCE=<checkout> -DWORK=<scratch folder> -P archive_bytes.cmake
cmake_minimum_required(VERSION 3.25)
include("${SOURCE}/package/archive.cmake")

file(REMOVE_RECURSE "${WORK}")
set(stages "${WORK}/first" "${WORK}/a second, longer place")
set(files "bundle/tool" "bundle/README.md" "bundle/lib/notes.txt")

# The first stage made in the listed order, the second in the reverse one;
# each file with its own time and permissions.
set(order ${files})
foreach(stage IN LISTS stages)
  foreach(name IN LISTS order)
    get_filename_component(folder "${stage}/${name}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${stage}/${name}" "${name}\n")
  endforeach()
  list(REVERSE order)
endforeach()
list(GET stages 0 first)
list(GET stages 1 second)
run(touch -t 199901020304.05 "${first}/bundle/tool" "${first}/bundle/lib")
file(CHMOD "${first}/bundle/README.md" PERMISSIONS OWNER_READ OWNER_WRITE)
file(CHMOD "${second}/bundle/tool" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE
     GROUP_EXECUTE)

set(formats zip)
quarvelind_gnu_tar(tar)
if(tar)
  list(APPEND formats tar.gz)
endif()
foreach(stage IN LISTS stages)
  quarvelind_archive_entries(entries "${stage}")
  foreach(format IN LISTS formats)
    quarvelind_write_archive("${stage}.${format}" "${stage}" ${entries} EXECUTABLES bundle/tool)
  endforeach()
endforeach()
foreach(format IN LISTS formats)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}.${format}" "${second}.${format}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The same files staged in two places give two different ${format} archives")
  endif()
endforeach()

if(NOT tar)
  return()
endif()
# tar's verbose listing, in UTC: mode, owner/group (by name where the archive
# holds names), size, date, time, name.
set(ENV{TZ} UTC)
run("${tar}" --full-time -tvzf "${first}.tar.gz")
string(REGEX REPLACE " +" " " listing "${run_output}")
string(REGEX REPLACE " [0-9]+ 2024-01-01 00:00:00 " " " listing "${listing}")
set(expected "\
drwxr-xr-x 0/0 bundle/
-rw-r--r-- 0/0 bundle/README.md
drwxr-xr-x 0/0 bundle/lib/
-rw-r--r-- 0/0 bundle/lib/notes.txt
-rwxr-xr-x 0/0 bundle/tool
")
if(NOT listing STREQUAL expected)
  message(FATAL_ERROR "The tar archive lists\n${run_output}\nnot (each at 2024-01-01 00:00:00)\n${expected}")
endif()
