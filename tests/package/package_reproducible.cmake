# The package script run twice more, now, into two fresh places gives the
# bytes of the package the build made earlier: neither the clock nor the
# place reaches the archive.
include("${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake")

file(REMOVE_RECURSE "${WORK}")
foreach(place first second)
  file(MAKE_DIRECTORY "${WORK}/${place}")
  run("${CMAKE_COMMAND}" -DINPUTS=${INPUTS} "-DOUTPUT=${WORK}/${place}/Quarvelind.xojo_plugin"
      -P "${MAKE_PACKAGE}")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first/Quarvelind.xojo_plugin"
                        "${WORK}/second/Quarvelind.xojo_plugin" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Two runs of ${MAKE_PACKAGE} made different packages")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first/Quarvelind.xojo_plugin" "${PACKAGE}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PACKAGE} differs from the package made now from the same library "
                      "(if the library was rebuilt without the xojo_plugin target, build it)")
endif()
