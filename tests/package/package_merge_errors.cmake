# cmake -DBUILD=<this build> -DSOURCE=<checkout> -DWORK=<dir> -P package_merge_errors.cmake
#
# merge_packages.cmake refuses what would make a wrong package, naming the
# fault: two builds for one folder; a library that registers other
# declarations than the rest; a library that is not its folder's kind. The
# faulty builds are this build's package relabelled as the other Linux
# folder, with a foreign build machine so that the merge takes the recorded
# description.
cmake_minimum_required(VERSION 3.25)
include("${SOURCE}/package/platforms.cmake")
include("${BUILD}/package/platform.cmake")
quarvelind_platform_row(row "${PLATFORM_FOLDER}")
quarvelind_platform("${row}" own)
if(PLATFORM_FOLDER STREQUAL "Linux x86-64")
  set(other "Linux arm64")
else()
  set(other "Linux x86-64")
endif()
quarvelind_platform_row(other_row "${other}")
quarvelind_platform("${other_row}" other)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${BUILD}/package/${PACKAGE_FILE}" WORKING_DIRECTORY "${WORK}/unpacked")
file(READ "${BUILD}/package/${DESCRIPTION_FILE}" description)

# fake(<name> <description>): a build folder claiming the other folder.
function(fake name description)
  set(dir "${WORK}/${name}")
  file(MAKE_DIRECTORY "${dir}/package/stage/Quarvelind/Build Resources/${other}")
  file(COPY_FILE "${WORK}/unpacked/Quarvelind/Build Resources/${PLATFORM_FOLDER}/${own_LIBRARY}"
       "${dir}/package/stage/Quarvelind/Build Resources/${other}/${other_LIBRARY}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "../fake.xojo_plugin" --format=zip Quarvelind
                  WORKING_DIRECTORY "${dir}/package/stage")
  file(WRITE "${dir}/package/fake.json" "${description}")
  file(WRITE "${dir}/package/platform.cmake" "\
set(PLATFORM_FOLDER [==[${other}]==])
set(PACKAGE_FILE fake.xojo_plugin)
set(DESCRIPTION_FILE fake.json)
set(PLUGHOST_FILE none)
set(TARGET_RUNNER \"\")
set(BUILD_HOST [==[Elsewhere none]==])
")
endfunction()

fake(relabelled "${description}")
string(JSON first_class GET "${description}" classes 0 name)
string(JSON changed SET "${description}" classes 0 name "\"Other${first_class}\"")
fake(different "${changed}")

foreach(case
    "${BUILD};${BUILD}|Two of the builds are for ${PLATFORM_FOLDER}"
    "${BUILD};${WORK}/different|libraries do not register the same classes and declarations"
    "${BUILD};${WORK}/relabelled|is ${own_KIND}, but the folder ${other} needs"
    "${WORK}/nothing|is not a build folder with a Xojo package")
  string(REPLACE "|" ";" case "${case}")
  list(POP_BACK case want)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUILDS=${case}" "-DOUTPUT=${WORK}/out.xojo_plugin"
                          -P "${SOURCE}/package/merge_packages.cmake"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps the message's lines.
  string(REGEX REPLACE "[ \n]+" " " flat "${err}")
  string(FIND "${flat}" "${want}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "Merging ${case} should fail with \"${want}\" (exit ${rc}):\n${out}${err}")
  endif()
  if(EXISTS "${WORK}/out.xojo_plugin")
    message(FATAL_ERROR "Merging ${case} failed but left a package")
  endif()
endforeach()
