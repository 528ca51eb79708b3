# cmake -DCXX=<compiler> -DSOURCE=<checkout> -DWORK=<dir> -P entry_names.cmake
#
# A host entry is named once, in sdk/'s list: the plug-in's slot of an entry
# the list does not have, a misspelt one, fails to compile. Each snippet is
# compiled as it is (it must compile) and with the fault (it must not), so
# that the failure is the fault's.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${WORK}")

# compile(<rc> <name> <text>): the compiler's exit code on the text.
function(compile rc name text)
  file(WRITE "${WORK}/${name}.cpp" "${text}")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE}/sdk -I${SOURCE}/plugin "${WORK}/${name}.cpp"
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  set(${rc} ${code} PARENT_SCOPE)
endfunction()

# expect(<name> <sound text> <faulty text>)
function(expect name sound faulty)
  compile(rc ${name}_sound "${sound}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the sound snippet does not compile: ${WORK}/${name}_sound.cpp")
  endif()
  compile(rc ${name}_faulty "${faulty}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: the faulty snippet compiles: ${WORK}/${name}_faulty.cpp")
  endif()
endfunction()

set(slot "#include \"core/host_entries.h\"\nREALResolver gResolver = nullptr;\nRBBoolean Ask() { return @ENTRY@::Call(); }\n")
string(REPLACE "@ENTRY@" "REALinRuntimeEntry" sound "${slot}")
string(REPLACE "@ENTRY@" "REALInRuntimeEntry" faulty "${slot}")
expect(misspelt_slot "${sound}" "${faulty}")
string(REPLACE "@ENTRY@" "HostEntry<REALHostEntry::REALinRuntime>" sound "${slot}")
string(REPLACE "@ENTRY@" "HostEntry<REALHostEntry::REALInRuntime>" faulty "${slot}")
expect(misspelt_entry "${sound}" "${faulty}")
