# quarvelind_write_package(<output> <stage> <describe-json> <version>)
#
# Zips a staged package: <stage>/Quarvelind/Build Resources/<folder>/<library>
# for each platform folder present (in the order of QUARVELIND_PLATFORMS),
# and the help page, written by help_page.py from the description and naming
# those platforms. The same stage gives the same bytes, in entries of a fixed
# order (archive.cmake). Both the package of one build (make_package.cmake)
# and the merge of several builds (merge_packages.cmake) end here.
include("${CMAKE_CURRENT_LIST_DIR}/platforms.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/archive.cmake")
set(_quarvelind_package_scripts "${CMAKE_CURRENT_LIST_DIR}")

# quarvelind_project_version(<var>): the version of project(Quarvelind
# VERSION ...) in the checkout's top-level CMakeLists.txt, for the scripts
# run with cmake -P.
function(quarvelind_project_version out)
  file(READ "${_quarvelind_package_scripts}/../CMakeLists.txt" top_level)
  if(NOT top_level MATCHES "project\\(Quarvelind VERSION ([0-9.]+)")
    message(FATAL_ERROR "No project version in the top-level CMakeLists.txt")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# quarvelind_describe(<var> <plughost> <library> [<runner>...])
#
# What <library> registers, from plughost's describe --json, run through the
# build's emulator if any. plughost runs in the library's folder and is given
# the bare file name, so the description names no folder of this machine.
function(quarvelind_describe out plughost library)
  get_filename_component(folder "${library}" DIRECTORY)
  get_filename_component(name "${library}" NAME)
  run("${CMAKE_COMMAND}" -E chdir "${folder}" ${ARGN} "${plughost}" describe --json "${name}")
  set(${out} "${run_output}" PARENT_SCOPE)
endfunction()

function(quarvelind_write_package output stage describe version)
  set(top "Quarvelind")
  set(build_resources "${top}/Build Resources")
  set(ide_resources "${top}/IDE Resources")
  set(help "${ide_resources}/Help")

  set(entries "${top}/" "${build_resources}/")
  set(libraries "")
  set(folders "")
  foreach(row IN LISTS QUARVELIND_PLATFORMS)
    quarvelind_platform("${row}" p)
    if(EXISTS "${stage}/${build_resources}/${p_FOLDER}/${p_LIBRARY}")
      list(APPEND entries "${build_resources}/${p_FOLDER}/" "${build_resources}/${p_FOLDER}/${p_LIBRARY}")
      list(APPEND libraries "${build_resources}/${p_FOLDER}/${p_LIBRARY}")
      list(APPEND folders "${p_FOLDER}")
    endif()
  endforeach()
  if(NOT folders)
    message(FATAL_ERROR "${stage} holds no library in a platform folder")
  endif()
  list(APPEND entries "${ide_resources}/" "${help}/" "${help}/index.html" "${top}/LICENSE.txt")
  # The licence goes with every copy of the library, as it asks.
  file(COPY_FILE "${_quarvelind_package_scripts}/../LICENSE" "${stage}/${top}/LICENSE.txt")

  # The build's Python 3 (PYTHON), else the one on the PATH.
  if(PYTHON)
    set(python "${PYTHON}")
  else()
    find_program(QUARVELIND_PYTHON_FOUND NAMES python3 python REQUIRED)
    set(python "${QUARVELIND_PYTHON_FOUND}")
  endif()
  set(platform_options "")
  foreach(folder IN LISTS folders)
    list(APPEND platform_options --platform "${folder}")
  endforeach()
  file(MAKE_DIRECTORY "${stage}/${help}")
  file(WRITE "${stage}.describe.json" "${describe}")
  run("${python}" "${_quarvelind_package_scripts}/help_page.py" --describe "${stage}.describe.json"
      --version "${version}" ${platform_options} --output "${stage}/${help}/index.html")
  file(REMOVE "${stage}.describe.json")

  quarvelind_write_archive("${output}" "${stage}" ${entries} EXECUTABLES ${libraries})
endfunction()
