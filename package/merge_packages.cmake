# cmake -DBUILDS="<build dir>;<build dir>..." [-DOUTPUT=<file.xojo_plugin>] -P package/merge_packages.cmake
#
# OUTPUT defaults to build/Quarvelind-<version>.xojo_plugin in the checkout.
# One package from the packages of several builds (each made by its
# xojo_plugin target, part of the default build): every build's library in
# its platform folder, one help page. Each library must be its folder's kind
# of library exporting only REALPluginMain, and all must register the same
# classes and declarations: each is described by its own build's plughost,
# run here natively or through the build's emulator (qemu-aarch64, wine).
# A build made on another kind of machine (a Mac's build folder copied here)
# cannot run here; its description is the one it recorded beside its package.
# The same builds give the same bytes.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/write_package.cmake")

if(NOT BUILDS)
  message(FATAL_ERROR "Usage: cmake -DBUILDS=\"<build dir>;...\" [-DOUTPUT=<file.xojo_plugin>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(checkout "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
quarvelind_project_version(version)
if(NOT OUTPUT)
  set(OUTPUT "${checkout}/build/Quarvelind-${version}.xojo_plugin")
endif()
get_filename_component(OUTPUT "${OUTPUT}" ABSOLUTE)

set(work "${OUTPUT}.merge")
set(stage "${work}/stage")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${stage}")
cmake_host_system_information(RESULT machine QUERY OS_PLATFORM)
set(here "${CMAKE_HOST_SYSTEM_NAME} ${machine}")

# What a build says of itself: PLATFORM_FOLDER, PACKAGE_FILE, DESCRIPTION_FILE,
# PLUGHOST_FILE, TARGET_RUNNER, BUILD_HOST.
function(read_build build)
  get_filename_component(build "${build}" ABSOLUTE)
  set(record "${build}/package/platform.cmake")
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "${build} is not a build folder with a Xojo package (no package/platform.cmake)")
  endif()
  include("${record}")
  foreach(name PLATFORM_FOLDER PACKAGE_FILE DESCRIPTION_FILE PLUGHOST_FILE TARGET_RUNNER BUILD_HOST)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
  set(package_dir "${build}/package" PARENT_SCOPE)
endfunction()

# The description without what differs between platforms by design: the
# library's file name.
function(comparable out describe)
  string(JSON describe REMOVE "${describe}" plugin)
  set(${out} "${describe}" PARENT_SCOPE)
endfunction()

set(seen "")
set(first_description "")
set(first_folder "")
set(checks "")
set(n 0)
foreach(build IN LISTS BUILDS)
  read_build("${build}")
  quarvelind_platform_row(row "${PLATFORM_FOLDER}")
  if(NOT row)
    message(FATAL_ERROR "${build}: the folder ${PLATFORM_FOLDER} is not in package/platforms.cmake")
  endif()
  if(PLATFORM_FOLDER IN_LIST seen)
    message(FATAL_ERROR "Two of the builds are for ${PLATFORM_FOLDER}: ${BUILDS}")
  endif()
  list(APPEND seen "${PLATFORM_FOLDER}")
  quarvelind_platform("${row}" p)
  set(package "${package_dir}/${PACKAGE_FILE}")
  if(NOT EXISTS "${package}")
    message(FATAL_ERROR "${package} is missing: build the xojo_plugin target of ${build}")
  endif()

  math(EXPR n "${n} + 1")
  file(MAKE_DIRECTORY "${work}/${n}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${package}" WORKING_DIRECTORY "${work}/${n}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  set(member "Quarvelind/Build Resources/${PLATFORM_FOLDER}/${p_LIBRARY}")
  if(NOT rc EQUAL 0 OR NOT EXISTS "${work}/${n}/${member}")
    message(FATAL_ERROR "${package} holds no ${member} ${err}")
  endif()
  set(library "${work}/${n}/${member}")

  if(BUILD_HOST STREQUAL here)
    quarvelind_describe(describe "${package_dir}/${PLUGHOST_FILE}" "${library}" ${TARGET_RUNNER})
  else()
    message(STATUS "${PLATFORM_FOLDER}: built on ${BUILD_HOST}, so its plughost cannot run on this ${here}; "
                   "using the description recorded by its build")
    file(READ "${package_dir}/${DESCRIPTION_FILE}" describe)
  endif()
  comparable(compared "${describe}")
  if(n EQUAL 1)
    set(first_description "${describe}")
    set(first_compared "${compared}")
    set(first_folder "${PLATFORM_FOLDER}")
  elseif(NOT compared STREQUAL first_compared)
    file(WRITE "${work}/${first_folder}.json" "${first_compared}\n")
    file(WRITE "${work}/${PLATFORM_FOLDER}.json" "${compared}\n")
    execute_process(COMMAND diff -u "${first_folder}.json" "${PLATFORM_FOLDER}.json" WORKING_DIRECTORY "${work}"
                    OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "The ${first_folder} and ${PLATFORM_FOLDER} libraries do not register the same classes "
                        "and declarations:\n${difference}")
  endif()
  list(APPEND checks "${library}|${row}")
endforeach()

# Checked once all registrations agree, so a differing build is named first.
foreach(check IN LISTS checks)
  string(FIND "${check}" "|" bar)
  string(SUBSTRING "${check}" 0 ${bar} library)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${check}" ${bar} -1 row)
  quarvelind_check_library("${library}" "${row}")
  quarvelind_platform("${row}" p)
  file(MAKE_DIRECTORY "${stage}/Quarvelind/Build Resources/${p_FOLDER}")
  file(COPY_FILE "${library}" "${stage}/Quarvelind/Build Resources/${p_FOLDER}/${p_LIBRARY}")
endforeach()

quarvelind_write_package("${OUTPUT}" "${stage}" "${first_description}" "${version}")
file(REMOVE_RECURSE "${work}")
list(JOIN seen ", " held)
message(STATUS "${OUTPUT}: ${held}")
