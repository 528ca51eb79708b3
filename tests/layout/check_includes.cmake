# Checks the include lines of the plug-in and of everything that reaches into
# it. A plug-in header is always named with its folder ("runtime/log.h"), and
# the folders reach each other only along these arrows:
#   runtime/  -> core's host binding (host_entries.h, plugin_state.h)
#   geometry/ -> runtime/ and core's host binding
#   core/     -> runtime/log.h and geometry/classes.h (entry, registration, module)
# The binding itself reaches only its own headers and the sdk. Tests, benchmarks and fuzz targets
# may include any plug-in header, by its folder.
# Usage: cmake -DSOURCE=<top of the checkout> -P check_includes.cmake

cmake_minimum_required(VERSION 3.25)

set(binding core/host_entries.h core/plugin_state.h)
set(allowed_runtime runtime/ ${binding})
set(allowed_geometry geometry/ runtime/ ${binding})
set(allowed_core core/ runtime/log.h geometry/classes.h)
set(allowed_binding ${binding})

file(GLOB plugin_headers RELATIVE ${SOURCE}/plugin ${SOURCE}/plugin/*/*.h)
set(bare_names "")
foreach(header ${plugin_headers})
  get_filename_component(name ${header} NAME)
  list(APPEND bare_names ${name})
endforeach()

# True when <include> matches one entry of the list: a folder ("runtime/") or a file.
function(include_allowed include list out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(entry ${list})
    if(entry MATCHES "/$")
      string(FIND "${include}" "${entry}" at)
      if(at EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
      endif()
    elseif(include STREQUAL entry)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE}
  ${SOURCE}/plugin/*.h ${SOURCE}/plugin/*.cpp
  ${SOURCE}/tests/*.h ${SOURCE}/tests/*.cpp
  ${SOURCE}/bench/*.h ${SOURCE}/bench/*.cpp)

set(faults "")
foreach(file ${sources})
  file(STRINGS ${SOURCE}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(name ${file} NAME_WE)
  if(file MATCHES "^plugin/([a-z]+)/")
    set(folder ${CMAKE_MATCH_1})
    if(folder STREQUAL "core" AND name MATCHES "^(host_entries|plugin_state)$")
      set(folder binding)
    endif()
  else()
    set(folder "")
  endif()
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" include "${line}")
    if(include IN_LIST plugin_headers)
      if(folder STREQUAL "")
        continue()
      endif()
      include_allowed("${include}" "${allowed_${folder}}" ok)
      if(NOT ok)
        list(APPEND faults "${file}: ${folder} may not include \"${include}\"")
      endif()
    elseif(include IN_LIST bare_names)
      list(APPEND faults "${file}: \"${include}\" must name its folder")
    elseif(include MATCHES "^(core|runtime|geometry)/")
      list(APPEND faults "${file}: \"${include}\" is not a plug-in header")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "include check failed:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "include lines of ${count} files follow the plug-in's folder arrows")
