# Cross build for 64-bit Windows: Debian's g++-mingw-w64-x86-64-posix (the
# posix thread model, which std::thread needs), and Wine to run what it
# builds.  The program is linked statically: paxlor.exe needs no DLL but
# Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# PAXLOR_WINE names another command to run Wine with (scripts/test gives
# one that sets its prefix and takes the 64-bit loader).
if(NOT DEFINED PAXLOR_WINE)
  set(PAXLOR_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${PAXLOR_WINE})
