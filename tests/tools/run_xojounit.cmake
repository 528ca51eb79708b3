cmake_minimum_required(VERSION 3.25)
# XojoUnit's own test groups, run unchanged from the shared folder beside
# the clone: cmake -DPLUGHOST=... -DSOURCE=... [-DREQUIRED=ON] -P run_xojounit.cmake.
# They must give XojoUnit's own results: 74 collected, 71 passed,
# WillTrulyFail failed on purpose, 2 not implemented; the parameter method
# and the overridden superclass copy give no result. Where the folder is not
# there (a clone without it), the test is skipped, saying so; REQUIRED
# (CI's step) fails then instead.
set(groups ${SOURCE}/../shared/xojounit)
if(NOT IS_DIRECTORY ${groups})
  if(REQUIRED)
    message(FATAL_ERROR "XojoUnit's test groups are not at ${groups}")
  endif()
  message("SKIPPED: XojoUnit's own test groups come from ../shared/xojounit beside the clone, which is not there")
  return()
endif()
set(TARGET_RUNNER "")
if(TARGET_RUNNER_FILE)
  include(${TARGET_RUNNER_FILE})
endif()
execute_process(COMMAND ${TARGET_RUNNER} ${PLUGHOST} test --mask-times ${groups}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
# A test failed on purpose: exit code 6.
if(NOT rc EQUAL 6)
  message(FATAL_ERROR "exit code ${rc}, expected 6\n${out}${err}")
endif()
string(REPLACE "\r\n" "\n" out "${out}")
set(wanted
  "Groups: 2\n"
  "Total: 72 of 74 tests were run\n"
  "Passed: 71 \\(98\\.61%\\)\n"
  "Failed: 1 \\(1\\.39%\\)\n"
  "Skipped: 0\n"
  "Not Implemented: 2\n"
  "FAIL XojoUnitFailTests: WillTrulyFail\n"
  "N/A  XojoUnitTests: NotImplemented\n"
  "N/A  XojoUnitTests: TestTimers\n"
  "PASS XojoUnitTests: OverriddenMethod\n"
  "PASS XojoUnitTests: SuperClassMethod\n"
  "PASS XojoUnitTests: ObjectSpy\n"
  "\n71 passed, 1 failed\n$")
foreach(line ${wanted})
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "no line matching '${line}' in:\n${out}${err}")
  endif()
endforeach()
# No result for the method with a parameter, nor a second OverriddenMethod.
foreach(absent "TestMethodWithParam" "OverriddenMethod\n.*OverriddenMethod")
  if(out MATCHES "${absent}")
    message(FATAL_ERROR "a result that XojoUnit does not give ('${absent}') in:\n${out}")
  endif()
endforeach()
message("XojoUnit's own test groups: 74 collected, 71 passed, WillTrulyFail failed on purpose, 2 not implemented")
