# cmake -DBUILD=<this build> -DSOURCE=<checkout> -DWORK=<dir> -DCHECK_NEEDS=ON|OFF -P package_merge.cmake
#
# merge_packages.cmake over this build and the build folders listed in the
# environment variable QUARVELIND_MERGE_WITH (";"-separated; CI names the
# arm64 build): run twice, in either order, it gives the same bytes; the
# merged package holds every build's folder, each library checked as in
# package_platforms.cmake, with the entries, modes and times of
# package_contents.cmake. Merged alone, this build gives its own package's
# bytes: one build's package and a merge are written the same way.
cmake_minimum_required(VERSION 3.25)
include("${SOURCE}/package/run_command.cmake")
include("${BUILD}/package/platform.cmake")

set(others "$ENV{QUARVELIND_MERGE_WITH}")
set(builds "${BUILD}" ${others})
set(reversed ${builds})
list(REVERSE reversed)
set(folders "${PLATFORM_FOLDER}")
foreach(other IN LISTS others)
  file(STRINGS "${other}/package/platform.cmake" line REGEX "^set\\(PLATFORM_FOLDER ")
  string(REGEX REPLACE "^set\\(PLATFORM_FOLDER \\[==\\[(.*)\\]==\\]\\)$" "\\1" folder "${line}")
  list(APPEND folders "${folder}")
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(merge "${SOURCE}/package/merge_packages.cmake")
# run() takes its command as a list: the lists inside stay whole escaped.
string(REPLACE ";" "\\;" builds_arg "${builds}")
string(REPLACE ";" "\\;" reversed_arg "${reversed}")
string(REPLACE ";" "\\;" folders_arg "${folders}")
run("${CMAKE_COMMAND}" "-DBUILDS=${builds_arg}" "-DOUTPUT=${WORK}/first.xojo_plugin" -P "${merge}")
run("${CMAKE_COMMAND}" "-DBUILDS=${reversed_arg}" "-DOUTPUT=${WORK}/second.xojo_plugin" -P "${merge}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first.xojo_plugin" "${WORK}/second.xojo_plugin"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Two merges of ${builds} made different packages")
endif()
if(NOT others)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first.xojo_plugin"
                          "${BUILD}/package/${PACKAGE_FILE}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Merged alone, ${BUILD} does not give the bytes of its own package")
  endif()
endif()

run("${CMAKE_COMMAND}" "-DPACKAGE=${WORK}/first.xojo_plugin" "-DSOURCE=${SOURCE}" "-DWORK=${WORK}/platforms"
    "-DFOLDERS=${folders_arg}" "-DCHECK_NEEDS=${CHECK_NEEDS}" -P "${CMAKE_CURRENT_LIST_DIR}/package_platforms.cmake")
run("${CMAKE_COMMAND}" "-DINPUTS=${BUILD}/package/package_inputs.cmake" "-DCHECK_PACKAGE=${WORK}/first.xojo_plugin"
    "-DFOLDERS=${folders_arg}" "-DWORK=${WORK}/contents" -P "${CMAKE_CURRENT_LIST_DIR}/package_contents.cmake")
list(JOIN folders ", " held)
message(STATUS "Merged ${held}")
