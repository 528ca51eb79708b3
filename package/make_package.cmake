# cmake -DINPUTS=<package_inputs.cmake> -DOUTPUT=<file.xojo_plugin> -P make_package.cmake
#
# Stages Quarvelind/Build Resources/<platform>/<library> and
# Quarvelind/IDE Resources/Help/index.html next to OUTPUT, then zips them.
# The same inputs give the same bytes: fixed entry order, times and modes,
# no owner or extended-time fields, UTC for zip's DOS times.
cmake_minimum_required(VERSION 3.25)

include("${INPUTS}")
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

set(ENV{TZ} UTC)
# zip takes options from these too.
unset(ENV{ZIPOPT})
unset(ENV{ZIP})

get_filename_component(library_name "${LIBRARY}" NAME)
set(stage "${OUTPUT}.stage")
set(top "Quarvelind")
set(build_resources "${top}/Build Resources")
set(platform "${build_resources}/${PLATFORM_FOLDER}")
set(ide_resources "${top}/IDE Resources")
set(help "${ide_resources}/Help")

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${platform}" "${stage}/${help}")

# A Xojo user needs no debug information, and it would carry build paths.
if(STRIP)
  run("${STRIP}" ${STRIP_OPTIONS} -o "${stage}/${platform}/${library_name}" "${LIBRARY}")
else()
  file(COPY_FILE "${LIBRARY}" "${stage}/${platform}/${library_name}")
endif()

# The listing comes from what the staged library registers when loaded;
# help_page.py lays it out with its words, one --platform per folder held.
run("${PLUGHOST}" describe --json "${stage}/${platform}/${library_name}")
file(WRITE "${OUTPUT}.describe.json" "${run_output}")
set(platform_options "")
foreach(folder IN LISTS PLATFORM_FOLDER)
  list(APPEND platform_options --platform "${folder}")
endforeach()
run("${PYTHON}" "${HELP_PAGE}" --describe "${OUTPUT}.describe.json" --version "${VERSION}" ${platform_options}
    --output "${stage}/${help}/index.html")
file(REMOVE "${OUTPUT}.describe.json")

# Directories first, each before its contents, as unzip lists them.
set(entries
  "${top}/"
  "${build_resources}/"
  "${platform}/"
  "${platform}/${library_name}"
  "${ide_resources}/"
  "${help}/"
  "${help}/index.html")
foreach(entry IN LISTS entries)
  if(entry MATCHES "/$" OR entry STREQUAL "${platform}/${library_name}")
    file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${stage}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  run(touch -t "${ENTRY_TIME}" "${stage}/${entry}")
endforeach()

# zip adds to an archive that exists, so it writes a fresh one and moves it.
file(REMOVE "${OUTPUT}.new")
execute_process(COMMAND "${ZIP}" -X -q -9 "${OUTPUT}.new" ${entries}
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip failed (${rc}): ${err}")
endif()
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE_RECURSE "${stage}")
