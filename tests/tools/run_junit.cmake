cmake_minimum_required(VERSION 3.25)
# Checks the JUnit XML of "plughost test": cmake -DPLUGHOST=... -DSAMPLE=...
# -DSOURCE=... -DOUT=FILE -P run_junit.cmake. Runs the runner's sample
# scripts and the lifecycle test groups, expects exit code 6, and compares
# the XML, times masked, with tests/tools/junit.expected.xml
# (PLUGHOST_UPDATE=1 rewrites it); and a controller's ExportTestResults
# with --junit.
set(dir ${SOURCE}/tests/scripts/runner)
set(TARGET_RUNNER "")
if(TARGET_RUNNER_FILE)
  include(${TARGET_RUNNER_FILE})
endif()
file(REMOVE ${OUT})
execute_process(COMMAND ${TARGET_RUNNER} ${PLUGHOST} test --mask-times --junit ${OUT} ${SAMPLE} ledger.xs setup_raises.xs
  WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 6)
  message(FATAL_ERROR "exit code ${rc}, expected 6\n${out}${err}")
endif()
execute_process(COMMAND ${TARGET_RUNNER} ${PLUGHOST} test --mask-times -x states.Checked --junit ${OUT}.2 passing.xs failing.xs states.xs
  WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 6)
  message(FATAL_ERROR "exit code ${rc}, expected 6\n${out}${err}")
endif()
execute_process(COMMAND ${TARGET_RUNNER} ${PLUGHOST} test --mask-times --junit ${OUT}.3 ../../groups/lifecycle
  WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 6)
  message(FATAL_ERROR "exit code ${rc}, expected 6\n${out}${err}")
endif()
# A controller's ExportTestResults in AllTestsFinished writes what --junit
# writes, in the folder plughost runs in; a path it cannot write raises
# IOException.
get_filename_component(outdir ${OUT} DIRECTORY)
file(REMOVE ${outdir}/exported.xml)
execute_process(COMMAND ${TARGET_RUNNER} ${PLUGHOST} test --mask-times --junit ${OUT}.4 ${SOURCE}/tests/groups/export
  WORKING_DIRECTORY ${outdir} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 6)
  message(FATAL_ERROR "exit code ${rc}, expected 6\n${out}${err}")
endif()
if(NOT out MATCHES "IOException: cannot write no-such-folder/exported.xml: ")
  message(FATAL_ERROR "no IOException for a path that cannot be written:\n${out}${err}")
endif()
file(READ ${OUT}.4 junit)
file(READ ${outdir}/exported.xml exported)
if(NOT exported STREQUAL junit)
  message(FATAL_ERROR "ExportTestResults wrote other XML than --junit:\n--- --junit\n${junit}--- exported\n${exported}")
endif()
file(READ ${OUT} xml)
file(READ ${OUT}.2 xml2)
file(READ ${OUT}.3 xml3)
string(APPEND xml "${xml2}" "${xml3}")
set(expected ${SOURCE}/tests/tools/junit.expected.xml)
if(DEFINED ENV{PLUGHOST_UPDATE})
  file(WRITE ${expected} "${xml}")
  return()
endif()
file(READ ${expected} want)
if(NOT xml STREQUAL want)
  message(FATAL_ERROR "JUnit XML differs from ${expected}:\n--- expected\n${want}--- actual\n${xml}")
endif()
