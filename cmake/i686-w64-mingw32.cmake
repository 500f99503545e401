# Cross build for 32-bit Windows (i686), the one Windows that runs 16-bit
# DOS doors: Debian's g++-mingw-w64-i686-posix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PAXLOR_MINGW i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/windows-mingw.cmake)
