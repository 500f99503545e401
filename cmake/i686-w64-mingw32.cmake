# Cross build for 32-bit Windows (i686): Debian's g++-mingw-w64-i686-posix (the
# posix thread model, which std::thread needs), and Wine to run what it
# builds.  The program is linked statically: paxlor.exe needs no DLL but
# Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# PAXLOR_WINE names another command to run Wine with (scripts/test gives
# one that sets its prefix and takes the 32-bit loader).
if(NOT DEFINED PAXLOR_WINE)
  set(PAXLOR_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${PAXLOR_WINE})
