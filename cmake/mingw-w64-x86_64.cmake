# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 and running the
# results under Wine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#         -DFINDER_WINDOWS_DEPS=<the folder scripts/build-windows-deps prints>
# The -posix compilers are named: the default x86_64-w64-mingw32-g++ is the
# win32-threads variant, which has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Programs link everything statically (libstdc++, libgcc, winpthread), so
# an .exe needs only the DLLs that come with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests run the .exe files through Wine (scripts/with-wine sets it up). They
# are listed when ctest starts, not while building, so that a build needs no
# Wine session.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Libraries and headers come from MinGW's own tree and the dependency cache,
# never from the build machine; programs (wx-config aside) from the build
# machine.
set(FINDER_WINDOWS_DEPS "$ENV{FINDER_WINDOWS_DEPS}" CACHE PATH
    "Where scripts/build-windows-deps installed the Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FINDER_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${FINDER_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(FINDER_WINDOWS_DEPS)
  # FindwxWidgets asks wx-config, which would otherwise be the build machine's.
  set(wxWidgets_CONFIG_EXECUTABLE ${FINDER_WINDOWS_DEPS}/bin/wx-config)
endif()
