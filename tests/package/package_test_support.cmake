# Shared by the package checks: the build's package inputs, running tools,
# unpacking the package, HTML escapes, cutting delimited blocks out of a
# text, and JSON arrays.
cmake_minimum_required(VERSION 3.25)
include("${INPUTS}")
set(ENV{TZ} UTC)

get_filename_component(package_scripts "${MAKE_PACKAGE}" DIRECTORY)
include("${package_scripts}/run_command.cmake")

if(NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "${PACKAGE} is missing: build the xojo_plugin target (part of the default build) first")
endif()

get_filename_component(library_name "${LIBRARY}" NAME)
set(packaged_library "Quarvelind/Build Resources/${PLATFORM_FOLDER}/${library_name}")
set(packaged_help "Quarvelind/IDE Resources/Help/index.html")

# Unpacks the package into WORK/unpacked.
function(unpack)
  file(REMOVE_RECURSE "${WORK}/unpacked")
  file(MAKE_DIRECTORY "${WORK}/unpacked")
  run(unzip -q "${PACKAGE}" -d "${WORK}/unpacked")
endfunction()

function(html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# take_between(<found> <block> <text-var> <open> <close>): cuts the first
# block between <open> and the next <close> out of the text in <text-var>,
# leaving the rest after it there; <found> is FALSE when no block opens.
function(take_between found block text_var open close)
  set(text "${${text_var}}")
  string(FIND "${text}" "${open}" start)
  if(start EQUAL -1)
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${open}" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "${close}" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "A block opened by ${open} is not closed")
  endif()
  string(SUBSTRING "${text}" 0 ${end} taken)
  string(SUBSTRING "${text}" ${end} -1 text)
  set(${found} TRUE PARENT_SCOPE)
  set(${block} "${taken}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# json_last(<out> <array>): the last index of a JSON array, -1 when empty.
function(json_last out array)
  string(JSON count LENGTH "${array}")
  math(EXPR last "${count} - 1")
  set(${out} ${last} PARENT_SCOPE)
endfunction()
