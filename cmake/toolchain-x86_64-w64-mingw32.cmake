# Cross build for 64-bit Windows (for products whose hook library is 64-bit), run under Wine's
# 64-bit loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OXLAN_TRIPLE x86_64-w64-mingw32)
set(OXLAN_WINE_LOADER /usr/lib/wine/wine64)
set(CMAKE_C_COMPILER   ${OXLAN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OXLAN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${OXLAN_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OXLAN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
