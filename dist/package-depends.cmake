# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staged files (CPACK_PRE_BUILD_SCRIPTS): adds the shared libraries that the
# package's ELF files need to its dependencies, as dpkg-shlibdeps finds them.
# CPack's own dpkg-shlibdeps run is left off because it also writes ldconfig calls into postinst
# and postrm whenever a shared object lies in any folder right below /usr/lib, our private
# lib/ats-report included, which is not in the loader's path: the package needs no such call.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE files LIST_DIRECTORIES false "${staged}/*")
set(elf_files)
foreach(f IN LISTS files)
  if(NOT IS_SYMLINK "${f}")
    file(READ "${f}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND elf_files "${f}")
    endif()
  endif()
endforeach()
if(NOT elf_files)
  message(FATAL_ERROR "package-depends: no ELF file in ${staged}")
endif()

# dpkg-shlibdeps wants a debian/control in its working folder; it is made outside the staged tree.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")
find_program(ATS_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${ATS_DPKG_SHLIBDEPS} -O ${elf_files}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${work}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "package-depends: dpkg-shlibdeps failed (${rc}):\n${err}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ")
endif()
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
