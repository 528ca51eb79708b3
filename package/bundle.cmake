# quarvelind_bundle(<prefix> <platform folder> <version>): the names of a
# release's plughost bundle for a platform of package/platforms.cmake:
# <prefix>_NAME, the one folder it unpacks into, plughost-<version>-<platform>
# with the Xojo folder name in lower case, words joined by "-"
# (linux-x86-64), and <prefix>_ARCHIVE, that name with .zip for Windows,
# .tar.gz for the others.
include("${CMAKE_CURRENT_LIST_DIR}/platforms.cmake")

function(quarvelind_bundle prefix folder version)
  quarvelind_platform_row(row "${folder}")
  quarvelind_platform("${row}" p)
  string(TOLOWER "${folder}" platform)
  string(REPLACE " " "-" platform "${platform}")
  set(name "plughost-${version}-${platform}")
  set(${prefix}_NAME "${name}" PARENT_SCOPE)
  if(p_LIBRARY MATCHES "\\.dll$")
    set(${prefix}_ARCHIVE "${name}.zip" PARENT_SCOPE)
  else()
    set(${prefix}_ARCHIVE "${name}.tar.gz" PARENT_SCOPE)
  endif()
endfunction()
