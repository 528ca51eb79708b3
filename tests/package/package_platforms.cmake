# cmake -DPACKAGE=<file.xojo_plugin> -DSOURCE=<checkout> -DWORK=<dir>
#       [-DFOLDERS="<folder>;..."] [-DCHECK_NEEDS=ON] -P package_platforms.cmake
#
# Every platform folder of a package against the table of platforms: a known
# folder holding just its library, of its kind (format and architecture),
# exporting only REALPluginMain; with CHECK_NEEDS, each Linux library needs
# nothing from libstdc++ and no libgcc_s or glibc symbol version newer than
# its row allows, and each Windows DLL imports only KERNEL32 and msvcrt. FOLDERS, when given, are the folders the package must hold.
# The help page names the platforms held.
cmake_minimum_required(VERSION 3.25)
include("${SOURCE}/package/platforms.cmake")
include("${SOURCE}/package/run_command.cmake")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run(unzip -q "${PACKAGE}" -d "${WORK}")
set(resources "${WORK}/Quarvelind/Build Resources")
file(GLOB held RELATIVE "${resources}" LIST_DIRECTORIES true "${resources}/*")

# The folders in table order, as the package writes them.
set(found "")
foreach(row IN LISTS QUARVELIND_PLATFORMS)
  quarvelind_platform("${row}" p)
  if(p_FOLDER IN_LIST held)
    list(APPEND found "${p_FOLDER}")
    list(REMOVE_ITEM held "${p_FOLDER}")
  endif()
endforeach()
if(held)
  message(FATAL_ERROR "${PACKAGE} has folders no platform uses: ${held}")
endif()
if(NOT found)
  message(FATAL_ERROR "${PACKAGE} holds no platform folder")
endif()
if(DEFINED FOLDERS)
  set(want "")
  foreach(row IN LISTS QUARVELIND_PLATFORMS)
    quarvelind_platform("${row}" p)
    if(p_FOLDER IN_LIST FOLDERS)
      list(APPEND want "${p_FOLDER}")
    endif()
  endforeach()
  if(NOT found STREQUAL want)
    message(FATAL_ERROR "${PACKAGE} holds ${found}, not ${want}")
  endif()
endif()

foreach(folder IN LISTS found)
  quarvelind_platform_row(row "${folder}")
  quarvelind_platform("${row}" p)
  file(GLOB files RELATIVE "${resources}/${folder}" "${resources}/${folder}/*")
  if(NOT files STREQUAL p_LIBRARY)
    message(FATAL_ERROR "${folder} holds ${files}, not just ${p_LIBRARY}")
  endif()
  set(library "${resources}/${folder}/${p_LIBRARY}")
  quarvelind_check_library("${library}" "${row}")

  if(CHECK_NEEDS AND p_GLIBC)
    quarvelind_check_linux_needs("${library}" "${row}")
  endif()
  if(CHECK_NEEDS AND p_KIND MATCHES "^PE32")
    quarvelind_check_windows_needs("${library}")
  endif()
endforeach()

# The help page's table of the platforms held, in package order.
file(READ "${WORK}/Quarvelind/IDE Resources/Help/index.html" page)
set(rows "")
foreach(folder IN LISTS found)
  string(APPEND rows "\n<tr><td>${folder}</td></tr>")
endforeach()
string(FIND "${page}" "<h3>Platforms in this package</h3>\n<table>\n<tr><th>Platform</th></tr>${rows}\n</table>" at)
if(at EQUAL -1)
  list(JOIN found ", " names)
  message(FATAL_ERROR "The help page's table of platforms is not just ${names}")
endif()
