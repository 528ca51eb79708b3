# cmake -DINPUTS=<package_inputs.cmake> -DOUTPUT=<file.xojo_plugin> -P make_package.cmake
#
# The package of one build: stages the stripped library in its platform
# folder, asks the build's plughost (through the build's emulator, for a
# cross build) what it registers, keeps that description beside the package
# as <name>.describe.json for merge_packages.cmake, and zips.
cmake_minimum_required(VERSION 3.25)

include("${INPUTS}")
include("${CMAKE_CURRENT_LIST_DIR}/write_package.cmake")

get_filename_component(library_name "${LIBRARY}" NAME)
set(stage "${OUTPUT}.stage")
set(platform "Quarvelind/Build Resources/${PLATFORM_FOLDER}")

file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${platform}")

# A Xojo user needs no debug information, and it would carry build paths.
if(STRIP)
  # strip writes the time into a PE file's header unless SOURCE_DATE_EPOCH
  # says otherwise; 0 is what the linker leaves there (--no-insert-timestamp).
  set(ENV{SOURCE_DATE_EPOCH} 0)
  run("${STRIP}" ${STRIP_OPTIONS} -o "${stage}/${platform}/${library_name}" "${LIBRARY}")
else()
  file(COPY_FILE "${LIBRARY}" "${stage}/${platform}/${library_name}")
endif()

# The listing comes from what the staged library registers when loaded.
quarvelind_describe(describe "${PLUGHOST}" "${stage}/${platform}/${library_name}" ${TARGET_RUNNER})
string(REGEX REPLACE "\\.xojo_plugin$" "" base "${OUTPUT}")
file(WRITE "${base}.describe.json" "${describe}")

quarvelind_write_package("${OUTPUT}" "${stage}" "${describe}" "${VERSION}")
file(REMOVE_RECURSE "${stage}")
