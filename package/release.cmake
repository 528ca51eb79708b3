# cmake [-DBUILDS="<build dir>;..."] [-DDIST=<folder>] -P package/release.cmake
#
# A release's files, from platform builds already made (by default this
# checkout's build/default, build/linux-arm64, build/windows-x64 and
# build/mac, the builds CI makes), into DIST (default dist/ in the checkout),
# emptied first:
#   Quarvelind-<version>.xojo_plugin      every build's library, the help page
#                                         and the licence (merge_packages.cmake)
#   plughost-<version>-<platform>.tar.gz  for each build whose plughost runs on
#   (.zip for Windows)                    its library's system, a folder of it and
#                                         the plug-in it loads, stripped, with
#                                         LICENSE, README.md and CHANGELOG.md
#   SHA256SUMS                            every file above, as sha256sum -c reads it
# Each bundle is unpacked again and its plughost runs the tour (natively, or
# through its build's emulator), which must print the same everywhere.
# <platform> is the build's Xojo platform folder in lower case, words joined
# by "-" (linux-x86-64, linux-arm64, windows-x86-64; bundle.cmake). plughost is the build's
# own, installed stripped (cmake --install --strip); the plug-in is the one
# in that build's package, so the bundle and the package hold the same bytes.
# It stops unless CHANGELOG.md has a section for the version. The same
# builds give the same files.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/write_package.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/bundle.cmake")

get_filename_component(checkout "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT BUILDS)
  set(BUILDS "${checkout}/build/default" "${checkout}/build/linux-arm64" "${checkout}/build/windows-x64"
             "${checkout}/build/mac")
endif()
if(NOT DIST)
  set(DIST "${checkout}/dist")
endif()
get_filename_component(DIST "${DIST}" ABSOLUTE)
quarvelind_project_version(version)
# A release carries the changelog's section of its version.
file(STRINGS "${checkout}/CHANGELOG.md" headings REGEX "^## ")
if(NOT "## ${version}" IN_LIST headings)
  message(FATAL_ERROR "CHANGELOG.md has no section \"## ${version}\" for the version the release carries")
endif()

cmake_host_system_information(RESULT machine QUERY OS_PLATFORM)
set(here "${CMAKE_HOST_SYSTEM_NAME} ${machine}")

set(work "${DIST}.work")
file(REMOVE_RECURSE "${DIST}" "${work}")
file(MAKE_DIRECTORY "${DIST}" "${work}")

set(absolute_builds "")
foreach(build IN LISTS BUILDS)
  get_filename_component(build "${build}" ABSOLUTE)
  list(APPEND absolute_builds "${build}")
endforeach()
set(package "Quarvelind-${version}.xojo_plugin")
# Not through run(), whose arguments would split the list of builds.
execute_process(COMMAND "${CMAKE_COMMAND}" "-DBUILDS=${absolute_builds}" "-DOUTPUT=${DIST}/${package}"
                        -P "${CMAKE_CURRENT_LIST_DIR}/merge_packages.cmake" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The merge of the builds' packages failed (${rc})")
endif()
set(files "${package}")

set(n 0)
foreach(build IN LISTS absolute_builds)
  math(EXPR n "${n} + 1")
  include("${build}/package/platform.cmake")
  quarvelind_platform_row(row "${PLATFORM_FOLDER}")
  quarvelind_platform("${row}" p)
  quarvelind_bundle(bundle "${PLATFORM_FOLDER}" "${version}")
  set(archive "${bundle_ARCHIVE}")
  set(bundle "${bundle_NAME}")

  # plughost as the install has it, stripped by the build's own strip, which
  # writes the time into a PE file's header unless SOURCE_DATE_EPOCH says
  # otherwise; 0 is what the linker leaves there (--no-insert-timestamp).
  set(ENV{SOURCE_DATE_EPOCH} 0)
  set(prefix "${work}/${n}/prefix")
  run("${CMAKE_COMMAND}" --install "${build}" --strip --prefix "${prefix}")
  file(GLOB plughost "${prefix}/bin/plughost" "${prefix}/bin/plughost.exe")
  # A tree whose plughost is made for another system than its library (the
  # Mac library run by this machine's plughost) gives the package its
  # library and no bundle.
  string(REGEX MATCH "^[A-Za-z]+" library_system "${p_BUILD}")
  set(plughost_system "")
  if(plughost)
    file(READ "${plughost}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      set(plughost_system Linux)
    elseif(magic MATCHES "^4d5a")
      set(plughost_system Windows)
    elseif(magic MATCHES "^(cffaedfe|cafebabe)$")
      set(plughost_system Darwin)
    endif()
  endif()
  if(NOT plughost_system STREQUAL library_system)
    message(STATUS "${PLATFORM_FOLDER}: ${build} makes no plughost for ${library_system}, so no bundle")
    continue()
  endif()
  get_filename_component(plughost_name "${plughost}" NAME)
  # The library from the build's own package, already stripped.
  set(unpacked "${work}/${n}/package")
  file(MAKE_DIRECTORY "${unpacked}")
  run("${CMAKE_COMMAND}" -E tar xf "${build}/package/${PACKAGE_FILE}" WORKING_DIRECTORY "${unpacked}")
  set(library "${unpacked}/Quarvelind/Build Resources/${PLATFORM_FOLDER}/${p_LIBRARY}")
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "${build}/package/${PACKAGE_FILE} holds no ${PLATFORM_FOLDER} library")
  endif()

  set(stage "${work}/${n}/stage")
  file(MAKE_DIRECTORY "${stage}/${bundle}")
  file(COPY_FILE "${plughost}" "${stage}/${bundle}/${plughost_name}")
  file(COPY_FILE "${library}" "${stage}/${bundle}/${p_LIBRARY}")
  foreach(document LICENSE README.md CHANGELOG.md)
    file(COPY_FILE "${checkout}/${document}" "${stage}/${bundle}/${document}")
  endforeach()
  quarvelind_archive_entries(entries "${stage}")
  quarvelind_write_archive("${DIST}/${archive}" "${stage}" ${entries} EXECUTABLES "${bundle}/${plughost_name}")
  list(APPEND files "${archive}")

  # The bundle as a user unpacks it runs the tour on the plug-in beside its
  # plughost (through the build's emulator in a cross build), and prints what
  # the first bundle printed. A build made on another kind of machine cannot
  # run here.
  set(unpacked "${work}/${n}/unpacked")
  file(MAKE_DIRECTORY "${unpacked}")
  run("${CMAKE_COMMAND}" -E tar xf "${DIST}/${archive}" WORKING_DIRECTORY "${unpacked}")
  if(BUILD_HOST STREQUAL here)
    run(${TARGET_RUNNER} "${unpacked}/${bundle}/${plughost_name}" run "${checkout}/examples/tour.xs")
    if(NOT DEFINED first_tour)
      set(first_tour "${run_output}")
      set(first_archive "${archive}")
    elseif(NOT run_output STREQUAL first_tour)
      message(FATAL_ERROR "The tour through ${archive} prints\n${run_output}\nthrough ${first_archive}\n${first_tour}")
    endif()
    message(STATUS "${archive}: ${PLATFORM_FOLDER}; the tour runs from it")
  else()
    message(STATUS "${archive}: ${PLATFORM_FOLDER}; built on ${BUILD_HOST}, so not run on this ${here}")
  endif()
endforeach()

set(sums "")
foreach(name IN LISTS files)
  file(SHA256 "${DIST}/${name}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE "${DIST}/SHA256SUMS" "${sums}")
file(REMOVE_RECURSE "${work}")
list(LENGTH files count)
math(EXPR bundles "${count} - 1")
message(STATUS "${DIST}: ${package}, ${bundles} plughost bundles, SHA256SUMS")
