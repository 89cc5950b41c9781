# Shared build settings for the project's own targets.

# Our own code builds with warnings as errors; third-party headers are included as SYSTEM.
function(quillon_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  elseif(QUILLON_FUZZ)
    # The fuzz build compiles the same code with clang to fuzz it, not to lint it: its warnings
    # differ from GCC's, and the gcc presets already hold the line.
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# Every source under `dir` (recursively) with the given extensions, for folders whose contents
# grow file by file; CONFIGURE_DEPENDS re-globs when a file is added.
function(quillon_glob_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Start-up layout of the application library, for Linux builds with GCC. The kernel maps a
# library's code some 64 KiB at a time around each page it faults in, and the five hundred
# functions that run from the start to the idle orb were spread over the whole of app.so's 3.7 MB
# of code, so nearly all of it became resident at start. cmake/app_startup_order.ld, which
# tools/scripts/order-startup-code.sh writes from a profiled start, places their sections
# together ahead of the rest; a name it no longer matches is skipped, and a function that joined
# the start since lands with the rest of the code. Release builds compile one section per
# function (-ffunction-sections, top-level CMakeLists.txt), where the list takes full effect;
# the other builds link with it too (it then moves only inline and template functions, which
# have sections of their own anyway), so every build checks that it still links. Relative
# relocations are packed where the linker can (DT_RELR: 2 KB in place of 124 KB to read at load).
set(QUILLON_STARTUP_ORDER ${PROJECT_SOURCE_DIR}/cmake/app_startup_order.ld)
function(quillon_startup_layout target)
  if(NOT QUILLON_STARTUP_LAYOUT)
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:-T,${QUILLON_STARTUP_ORDER}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QUILLON_STARTUP_ORDER})
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" quillon_linker_packs_relative_relocs)
  if(quillon_linker_packs_relative_relocs)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
endfunction()
