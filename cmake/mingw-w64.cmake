# What both cross toolchains share: Windows with Debian's mingw-w64 (posix thread model),
# for the triple the including toolchain file sets in POLAR_MINGW_TRIPLE.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${POLAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${POLAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${POLAR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${POLAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
