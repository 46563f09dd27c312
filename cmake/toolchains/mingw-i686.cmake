# Cross build for 32-bit Windows with mingw-w64: the product DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TESSARO_MINGW_TRIPLE i686-w64-mingw32)
# The product needs no thread support from the C++ library.
set(TESSARO_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
