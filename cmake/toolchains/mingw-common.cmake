# Shared part of the mingw-w64 toolchains. libgcc, libstdc++ (and winpthread for the posix
# thread model) are linked statically, so the binaries depend on system DLLs only.
set(CMAKE_C_COMPILER ${TESSARO_MINGW_TRIPLE}-gcc-${TESSARO_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${TESSARO_MINGW_TRIPLE}-g++-${TESSARO_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${TESSARO_MINGW_TRIPLE}-windres)
set(TESSARO_WIDL ${TESSARO_MINGW_TRIPLE}-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSARO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
