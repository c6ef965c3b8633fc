# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads: std::thread and
# std::mutex need them), against the Windows prefix that scripts/deps --windows builds from
# Debian's sources (Qt, OpenSSL, libcurl, libpng, nlohmann-json, cpp-httplib).
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
#         -DKESTAL_WINDOWS_PREFIX="$(scripts/windows/prefix --print)"
#
# scripts/build --windows does exactly this. The prefix's folder depends on the versions it
# was built from, so it is given, not guessed: the cache variable KESTAL_WINDOWS_PREFIX, or
# the environment variable of the same name. KESTAL_WINDOWS_EMULATOR=OFF leaves out Wine as
# the emulator (the prefix's own build does, as it runs nothing).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

if(NOT KESTAL_WINDOWS_PREFIX AND DEFINED ENV{KESTAL_WINDOWS_PREFIX})
    set(KESTAL_WINDOWS_PREFIX "$ENV{KESTAL_WINDOWS_PREFIX}")
endif()
if(NOT KESTAL_WINDOWS_PREFIX)
    message(FATAL_ERROR "KESTAL_WINDOWS_PREFIX is not set: give -DKESTAL_WINDOWS_PREFIX=\"$(scripts/windows/prefix --print)\", or use scripts/build --windows")
endif()
set(KESTAL_WINDOWS_PREFIX "${KESTAL_WINDOWS_PREFIX}" CACHE PATH "The Windows prefix (scripts/windows/prefix --print)")
# try_compile projects read this file again without the cache: these come along.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTAL_WINDOWS_PREFIX KESTAL_WINDOWS_EMULATOR)

set(kestal_mingw x86_64-w64-mingw32)
set(kestal_mingw_sysroot /usr/${kestal_mingw})
# The -posix names, not the plain ones: those follow whichever flavour alternatives chose.
set(CMAKE_C_COMPILER ${kestal_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kestal_mingw}-g++-posix)
# CMake finds binutils by the compiler's name, which the -posix suffix hides from it.
find_program(CMAKE_RC_COMPILER ${kestal_mingw}-windres REQUIRED)
find_program(CMAKE_AR ${kestal_mingw}-ar REQUIRED)
find_program(CMAKE_RANLIB ${kestal_mingw}-ranlib REQUIRED)
find_program(CMAKE_OBJDUMP ${kestal_mingw}-objdump)
find_program(CMAKE_STRIP ${kestal_mingw}-strip)

# Libraries, headers and packages come from the MinGW sysroot and the prefix only, never
# from the host; programs (moc, rcc, pkg-config) from the host.
set(CMAKE_FIND_ROOT_PATH ${kestal_mingw_sysroot} ${KESTAL_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${KESTAL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's and the sysroot's .pc files (zlib's is in the sysroot), and
# no host one.
set(ENV{PKG_CONFIG_LIBDIR}
    "${KESTAL_WINDOWS_PREFIX}/lib/pkgconfig:${KESTAL_WINDOWS_PREFIX}/share/pkgconfig:${kestal_mingw_sysroot}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Test programs and anything else CMake runs on the build machine go through Wine
# (cmake/wine-emulator says how).
if(NOT DEFINED KESTAL_WINDOWS_EMULATOR OR KESTAL_WINDOWS_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_CURRENT_LIST_DIR}/wine-emulator --prefix=${KESTAL_WINDOWS_PREFIX})
endif()
