cmake_minimum_required(VERSION 3.25)
# Runs plughost on a plug-in that fails, with TMPDIR an empty directory of its
# own, and checks the exit code, a line of standard error, and that nothing
# was left in TMPDIR:
#   cmake -DPLUGHOST=... -DWORK=DIR -DARGS="..." -DSCRIPT="line1~line2" -DEXIT=N
#         -DERROR=REGEX [-DENV="NAME=VALUE ..."] [-DSIGNAL=INT|TERM] -P run_fault.cmake
# SIGNAL: the run is interrupted by that signal after a second instead.
# AFTER: a second plughost command line run with the same TMPDIR before it
# is checked (on Windows a crashed run cannot remove its private copy of a
# DLL; the next run does).
# A cross build runs plughost through its emulator (TARGET_RUNNER_FILE).
set(TARGET_RUNNER "")
if(TARGET_RUNNER_FILE)
  include(${TARGET_RUNNER_FILE})
endif()
file(REMOVE_RECURSE ${WORK})
set(tmp ${WORK}/tmp)
file(MAKE_DIRECTORY ${tmp})
set(args "${ARGS}")
if(DEFINED SCRIPT)
  string(REPLACE "~" "\n" text "${SCRIPT}")
  file(WRITE ${WORK}/script.xs "${text}\n")
  string(APPEND args " ${WORK}/script.xs")
endif()
separate_arguments(args UNIX_COMMAND "${args}")
separate_arguments(env UNIX_COMMAND "${ENV}")
set(command ${TARGET_RUNNER} ${PLUGHOST} ${args})
set(tmpdir TMPDIR=${tmp})
set(after_prefix ${TARGET_RUNNER} ${PLUGHOST})
if(TARGET_RUNNER MATCHES "wine")
  # Wine keeps its server's folder under TMPDIR and records which in the
  # prefix: another TMPDIR starts a second server on the same prefix. So the
  # Windows program gets its TMPDIR from cmd instead.
  set(command ${TARGET_RUNNER} cmd /c set "TMPDIR=${tmp}&&" ${PLUGHOST} ${args})
  set(after_prefix ${TARGET_RUNNER} cmd /c set "TMPDIR=${tmp}&&" ${PLUGHOST})
  set(tmpdir "")
endif()
if(DEFINED SIGNAL)
  set(command timeout --preserve-status -s ${SIGNAL} 1 ${command})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${tmpdir} ${env} ${command}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(DEFINED AFTER)
  separate_arguments(after UNIX_COMMAND "${AFTER}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${tmpdir} ${after_prefix} ${after}
    OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
endif()
file(GLOB left ${tmp}/*)
set(problems "")
if(NOT rc STREQUAL EXIT)
  string(APPEND problems "exit code ${rc}, expected ${EXIT}\n")
endif()
if(DEFINED ERROR AND NOT err MATCHES "${ERROR}")
  string(APPEND problems "standard error does not match ${ERROR}\n")
endif()
if(left)
  string(APPEND problems "left in TMPDIR: ${left}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- standard output:\n${out}--- standard error:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
