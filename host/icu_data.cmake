# cmake -DLIBRARY=<libicudataNN.a> -DPACKAGE=<icudtNNl> -DAR=<ar> -DOBJCOPY=<objcopy>
#       -DICUPKG=<icupkg> -DGENCCODE=<genccode> -DOUTPUT=<file.c> -DITEMS=<regex> -P host/icu_data.cmake
#
# The ICU data a statically linked host needs, and nothing more: ICU's own
# data library is 31 MB, almost all of it locales, collation and break rules
# the host never reads. The archive's one object holds the common data
# package; the items whose names match ITEMS are taken out of it into a
# package of their own, written as C for the compiler.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
set(work "${OUTPUT}.work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/archive" "${work}/items" "${work}/package")

run("${AR}" x "${LIBRARY}" WORKING_DIRECTORY "${work}/archive")
file(GLOB members "${work}/archive/*.o")
list(LENGTH members count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${LIBRARY} should hold one object, the data package; it holds ${count}")
endif()
run("${OBJCOPY}" -O binary --only-section=.rodata ${members} "${work}/${PACKAGE}.dat")

execute_process(COMMAND "${ICUPKG}" -l "${work}/${PACKAGE}.dat" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "icupkg cannot list ${LIBRARY}'s data package")
endif()
string(REPLACE "\n" ";" all "${listing}")
list(FILTER all INCLUDE REGEX "${ITEMS}")
if(NOT all)
  message(FATAL_ERROR "No item of ${LIBRARY}'s data package matches ${ITEMS}")
endif()
list(JOIN all "\n" list)
file(WRITE "${work}/items.txt" "${list}\n")
run("${ICUPKG}" -d "${work}/items" -x "${work}/items.txt" "${work}/${PACKAGE}.dat")
run("${ICUPKG}" -tl -s "${work}/items" -a "${work}/items.txt" new "${work}/package/${PACKAGE}.dat")
run("${GENCCODE}" -d "${work}/package" "${work}/package/${PACKAGE}.dat")
file(RENAME "${work}/package/${PACKAGE}_dat.c" "${OUTPUT}")
file(REMOVE_RECURSE "${work}")
