# Cross toolchain for Windows with MinGW-w64 and the posix thread model.
# Included by the per-architecture toolchain files, which set OVK_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${OVK_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OVK_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${OVK_TRIPLE}-windres)
set(CMAKE_AR           ${OVK_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${OVK_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP      ${OVK_TRIPLE}-objdump CACHE FILEPATH "")
set(CMAKE_DLLTOOL      ${OVK_TRIPLE}-dlltool CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${OVK_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
