# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (the posix thread
# model, which std::thread and Qt need). Tests run under Wine.
#   ATS_WINDOWS_PREFIXES="QT;SQLITE;XLSXWRITER" cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# ATS_WINDOWS_PREFIXES (in the environment, so that CMake's own test builds see it too)
# lists the install prefixes of the cross-built libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ATS_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ATS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ATS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ATS_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW sysroot and those prefixes; programs (moc,
# rcc, pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ATS_MINGW_TRIPLET})
if(DEFINED ENV{ATS_WINDOWS_PREFIXES})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{ATS_WINDOWS_PREFIXES})
  list(APPEND CMAKE_PREFIX_PATH $ENV{ATS_WINDOWS_PREFIXES})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(ATS_WINE NAMES wine wine64)
if(ATS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ATS_WINE})
endif()
