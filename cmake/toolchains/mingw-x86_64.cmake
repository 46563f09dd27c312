# Cross build for 64-bit Windows with mingw-w64: the same sources, for the tests under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TESSARO_MINGW_TRIPLE x86_64-w64-mingw32)
# GoogleTest, built for the tests, needs std::mutex: the posix thread model.
set(TESSARO_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
