# Cross compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DMORLITH_WIN_DEPS_PREFIX=<prefix from tools/windows/build-deps.sh>
#
# The C and C++ runtimes (libgcc, libstdc++, winpthreads) are linked statically, so the
# modules and programs built with this file import nothing but Windows system DLLs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MORLITH_MINGW_TRIPLE x86_64-w64-mingw32)

# The -posix drivers give std::thread and std::mutex; the plain names follow the
# alternatives system, which defaults to the win32 thread model.
set(CMAKE_C_COMPILER   ${MORLITH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORLITH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${MORLITH_MINGW_TRIPLE}-windres)
set(CMAKE_AR           /usr/bin/${MORLITH_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${MORLITH_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Prefix that holds the static libpng and libjpeg for the target (tools/windows/build-deps.sh).
set(MORLITH_WIN_DEPS_PREFIX "$ENV{MORLITH_WIN_DEPS_PREFIX}" CACHE PATH
    "Prefix with the static Windows builds of libpng and libjpeg")

set(CMAKE_FIND_ROOT_PATH /usr/${MORLITH_MINGW_TRIPLE})
if(MORLITH_WIN_DEPS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${MORLITH_WIN_DEPS_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib comes from Debian's libz-mingw-w64-dev; take its static archive, not the DLL's import library.
set(ZLIB_INCLUDE_DIR /usr/${MORLITH_MINGW_TRIPLE}/include CACHE PATH "")
set(ZLIB_LIBRARY /usr/${MORLITH_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "")

# JUCE's modules are plain source and its CMake package is the same for every target, so
# the build machine's package serves. Its juceaide is imported at the build machine's path
# (a host program: it writes the binary data, header and resource files during the build).
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package")

set(morlith_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${morlith_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${morlith_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${morlith_static_runtime}")
unset(morlith_static_runtime)
