# Libraries Debian does not package for MinGW, built at configure time from
# Debian's own source packages. apt-get runs with a private configuration in
# the build tree: a deb-src entry mirroring each deb entry the machine already
# uses, its own lists and cache, so the machine's apt setup is left alone and
# nothing is fetched except through the package client. A source package once
# fetched and built stays in the build tree; the version is pinned.

set(QUARVELIND_DEPS_DIR ${CMAKE_BINARY_DIR}/_deps)

function(_quarvelind_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
endfunction()

# The deb-src entries: every "Types: deb" stanza of /etc/apt/sources.list.d/*.sources
# and every "deb " line of the one-line lists, as source entries.
function(_quarvelind_private_apt out_options)
  set(apt ${QUARVELIND_DEPS_DIR}/apt)
  set(options
    -o Dir::Etc::SourceList=${apt}/sources.list
    -o Dir::Etc::SourceParts=${apt}/sources.list.d
    -o Dir::State::Lists=${apt}/lists
    -o Dir::Cache=${apt}/cache
    -o DPkg::Lock::Timeout=900
    -o Acquire::Retries=3)
  set(${out_options} ${options} PARENT_SCOPE)
  if(EXISTS ${apt}/updated)
    return()
  endif()
  file(MAKE_DIRECTORY ${apt}/sources.list.d ${apt}/lists/partial ${apt}/cache/archives/partial)
  set(one_line "")
  foreach(list /etc/apt/sources.list)
    if(EXISTS ${list})
      file(STRINGS ${list} lines REGEX "^[ \t]*deb[ \t]")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*deb[ \t]" "deb-src " line "${line}")
        string(APPEND one_line "${line}\n")
      endforeach()
    endif()
  endforeach()
  file(WRITE ${apt}/sources.list "${one_line}")
  file(GLOB stanzas /etc/apt/sources.list.d/*.sources)
  foreach(source ${stanzas})
    file(READ ${source} text)
    string(REGEX REPLACE "(^|\n)Types:[ \t]*deb[ \t]*(\n|$)" "\\1Types: deb-src\\2" text "${text}")
    get_filename_component(name ${source} NAME_WE)
    file(WRITE ${apt}/sources.list.d/${name}-src.sources "${text}")
  endforeach()
  file(GLOB lists /etc/apt/sources.list.d/*.list)
  foreach(list ${lists})
    file(STRINGS ${list} lines REGEX "^[ \t]*deb[ \t]")
    set(text "")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*deb[ \t]" "deb-src " line "${line}")
      string(APPEND text "${line}\n")
    endforeach()
    get_filename_component(name ${list} NAME_WE)
    file(WRITE ${apt}/sources.list.d/${name}-src.list "${text}")
  endforeach()
  message(STATUS "Reading Debian's source package lists")
  _quarvelind_run("apt-get update (source lists)" apt-get ${options} -qq update)
  file(TOUCH ${apt}/updated)
endfunction()

# quarvelind_debian_source(<package> <version> <out_dir>): the unpacked source
# package with Debian's patches applied.
function(quarvelind_debian_source package version out_dir)
  set(root ${QUARVELIND_DEPS_DIR}/${package}-${version})
  set(${out_dir} ${root}/source PARENT_SCOPE)
  if(EXISTS ${root}/source/.unpacked)
    return()
  endif()
  _quarvelind_private_apt(options)
  file(MAKE_DIRECTORY ${root}/download)
  file(GLOB dsc ${root}/download/*.dsc)
  if(NOT dsc)
    message(STATUS "Fetching Debian source package ${package} ${version}")
    execute_process(COMMAND apt-get ${options} -qq source --download-only ${package}=${version}
                    WORKING_DIRECTORY ${root}/download RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
    file(GLOB dsc ${root}/download/*.dsc)
    if(NOT dsc)
      message(FATAL_ERROR "apt-get source ${package}=${version} failed (${result}):\n${err}")
    endif()
  endif()
  file(REMOVE_RECURSE ${root}/source)
  _quarvelind_run("dpkg-source -x ${dsc}" dpkg-source --no-check -x ${dsc} ${root}/source)
  file(TOUCH ${root}/source/.unpacked)
endfunction()

# The number of jobs for the source builds: the processors this process may use.
function(_quarvelind_jobs out)
  execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT jobs)
    set(jobs 2)
  elseif(jobs GREATER 6)
    set(jobs 6)
  endif()
  set(${out} ${jobs} PARENT_SCOPE)
endfunction()

# Configures and builds an autotools source package of Debian's for the target,
# static, into PREFIX: CONFIGURE holds configure's own options, MAKE the make
# steps, each a ;-list of make arguments (JOBS in one stands for the job count).
function(_quarvelind_mingw_autotools name version prefix)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "CONFIGURE;MAKE")
  quarvelind_debian_source(${name} ${version} source)
  set(build ${QUARVELIND_DEPS_DIR}/${name}-${version}/build)
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  _quarvelind_jobs(jobs)
  message(STATUS "Building ${name} ${version} for ${QUARVELIND_MINGW_TRIPLE}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} CFLAGS=-O2
                    ${source}/configure --host=${QUARVELIND_MINGW_TRIPLE} --prefix=${prefix}
                    --disable-shared --enable-static ${arg_CONFIGURE}
                  WORKING_DIRECTORY ${build} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} configure failed:\n${out}\n${err}")
  endif()
  foreach(step IN LISTS arg_MAKE)
    string(REPLACE "JOBS" "-j${jobs}" step "${step}")
    string(REPLACE "," ";" step "${step}")
    execute_process(COMMAND make ${step}
                    WORKING_DIRECTORY ${build} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name} build failed (make ${step}):\n${out}\n${err}")
    endif()
  endforeach()
endfunction()

# libffi for the target, static, as the imported target quarvelind::ffi.
function(quarvelind_mingw_libffi)
  set(version 3.4.4-1)
  set(prefix ${QUARVELIND_DEPS_DIR}/libffi-${version}/install)
  if(NOT EXISTS ${prefix}/lib/libffi.a)
    _quarvelind_mingw_autotools(libffi ${version} ${prefix}
      CONFIGURE --disable-docs --disable-multi-os-directory
      MAKE "JOBS,install")
  endif()
  add_library(quarvelind::ffi STATIC IMPORTED GLOBAL)
  set_target_properties(quarvelind::ffi PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libffi.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
endfunction()

# PCRE2's 8-bit library for the target, static, as the imported target
# quarvelind::pcre2 (plughost's RegEx).
function(quarvelind_mingw_pcre2)
  set(version 10.42-1)
  set(prefix ${QUARVELIND_DEPS_DIR}/pcre2-${version}/install)
  if(NOT EXISTS ${prefix}/lib/libpcre2-8.a)
    # The library and its header only: the tools are not wanted.
    _quarvelind_mingw_autotools(pcre2 ${version} ${prefix}
      CONFIGURE --disable-pcre2grep-libz --disable-pcre2grep-libbz2
      MAKE "JOBS,libpcre2-8.la" "install-libLTLIBRARIES,install-nodist_includeHEADERS")
  endif()
  add_library(quarvelind::pcre2 STATIC IMPORTED GLOBAL)
  set_target_properties(quarvelind::pcre2 PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libpcre2-8.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)
endfunction()
