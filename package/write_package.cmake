# quarvelind_write_package(<output> <stage> <describe-json> <version>)
#
# Zips a staged package: <stage>/Quarvelind/Build Resources/<folder>/<library>
# for each platform folder present (in the order of QUARVELIND_PLATFORMS),
# and the help page, written by help_page.py from the description and naming
# those platforms. The same stage gives the same bytes: fixed entry order, times and
# modes, no owner or extended-time fields, UTC for zip's DOS times. Both the
# package of one build (make_package.cmake) and the merge of several builds
# (merge_packages.cmake) end here.
include("${CMAKE_CURRENT_LIST_DIR}/platforms.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

# Every entry carries this time (touch -t form, UTC) and fixed permissions.
set(QUARVELIND_ENTRY_TIME 202401010000.00)
set(_quarvelind_package_scripts "${CMAKE_CURRENT_LIST_DIR}")

function(quarvelind_write_package output stage describe version)
  set(ENV{TZ} UTC)
  # zip takes options from these too.
  unset(ENV{ZIPOPT})
  unset(ENV{ZIP})
  # Info-ZIP's zip: the build's (ZIP), else the one on the PATH.
  if(ZIP)
    set(zip "${ZIP}")
  else()
    find_program(QUARVELIND_ZIP_FOUND zip REQUIRED)
    set(zip "${QUARVELIND_ZIP_FOUND}")
  endif()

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

  foreach(entry IN LISTS entries)
    if(entry MATCHES "/$" OR entry IN_LIST libraries)
      file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    run(touch -t "${QUARVELIND_ENTRY_TIME}" "${stage}/${entry}")
  endforeach()

  # zip adds to an archive that exists, so it writes a fresh one and moves it.
  file(REMOVE "${output}.new")
  execute_process(COMMAND "${zip}" -X -q -9 "${output}.new" ${entries}
                  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zip failed (${rc}): ${err}")
  endif()
  file(RENAME "${output}.new" "${output}")
endfunction()
