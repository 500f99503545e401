# What both Windows cross builds share: Debian's MinGW-w64 compilers of the
# posix thread model (which std::thread needs) for PAXLOR_MINGW, the triple
# the toolchain file names, and Wine to run what they build.  The program
# is linked statically: paxlor.exe needs no DLL but Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PAXLOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAXLOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PAXLOR_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PAXLOR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# PAXLOR_WINE names another command to run Wine with (scripts/test-windows
# gives one that sets its prefix and takes the loader of the build's kind).
if(NOT DEFINED PAXLOR_WINE)
  set(PAXLOR_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${PAXLOR_WINE})
