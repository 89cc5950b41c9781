# Cross-compiling the whole Windows product (QuillonAI.exe with the Qt engine, data\app.so) with
# MinGW-w64 (POSIX threads) against the libraries tools/scripts/build-windows-deps.sh cross-builds.
#
# The prefix is the one that script names for this machine (`--print-prefix`), unless
# QUILLON_WINDOWS_DEPS (cache variable or environment) points elsewhere. The C++ runtime stays
# shared: Qt, the application library and the executable hand C++ objects to one another, so they
# must share one libstdc++; the deploy step puts the runtime DLLs beside the executable.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QUILLON_WINDOWS_DEPS)
  if(DEFINED ENV{QUILLON_WINDOWS_DEPS} AND NOT "$ENV{QUILLON_WINDOWS_DEPS}" STREQUAL "")
    set(QUILLON_WINDOWS_DEPS "$ENV{QUILLON_WINDOWS_DEPS}")
  else()
    execute_process(
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/scripts/build-windows-deps.sh --print-prefix
      OUTPUT_VARIABLE QUILLON_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE quillon_deps_result)
    if(NOT quillon_deps_result EQUAL 0)
      message(FATAL_ERROR "tools/scripts/build-windows-deps.sh --print-prefix failed")
    endif()
  endif()
  set(QUILLON_WINDOWS_DEPS "${QUILLON_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built Windows libraries")
endif()
if(NOT EXISTS "${QUILLON_WINDOWS_DEPS}/.quillon-complete")
  message(FATAL_ERROR "The Windows libraries are not built at ${QUILLON_WINDOWS_DEPS}; "
    "run tools/scripts/build-windows-deps.sh first (about 25 minutes on 8 cores)")
endif()
# try_compile projects run this file again; hand them the prefix found here.
set(ENV{QUILLON_WINDOWS_DEPS} "${QUILLON_WINDOWS_DEPS}")

set(CMAKE_FIND_ROOT_PATH "${QUILLON_WINDOWS_DEPS}" /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH "${QUILLON_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, uic) are the host's: the same Qt version, built for Linux.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# pkg-config sees only the cross-built libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${QUILLON_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(OPENSSL_ROOT_DIR "${QUILLON_WINDOWS_DEPS}")

# Tests run under Wine (tools/scripts/wine-env.sh prepares the prefix and the display), through a
# wrapper that puts the prefix's DLLs and the MinGW runtime on Wine's DLL path: a test executable
# has no deployed folder beside it.
set(quillon_wine_dll_dirs "${QUILLON_WINDOWS_DEPS}/bin")
foreach(runtime_dll IN ITEMS libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_dll}
    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(runtime_path "${runtime_path}" REALPATH)
  get_filename_component(runtime_dir "${runtime_path}" DIRECTORY)
  list(APPEND quillon_wine_dll_dirs "${runtime_dir}")
endforeach()
set(quillon_winepath)
foreach(dir IN LISTS quillon_wine_dll_dirs)
  string(REPLACE "/" "\\" dos_dir "Z:${dir}")
  string(APPEND quillon_winepath "${dos_dir};")
endforeach()
string(REGEX REPLACE ";$" "" quillon_winepath "${quillon_winepath}")
set(quillon_wine_run ${CMAKE_BINARY_DIR}/wine-qt-run.sh)
file(WRITE ${quillon_wine_run} "#!/bin/sh\n# Written by cmake/mingw-w64-x86_64-qt.cmake.\n"
  "WINEPATH='${quillon_winepath}'\${WINEPATH:+;\$WINEPATH}\nexport WINEPATH\n"
  "exec '${CMAKE_CURRENT_LIST_DIR}/../tools/scripts/wine-run.sh' \"\$@\"\n")
file(CHMOD ${quillon_wine_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${quillon_wine_run})
