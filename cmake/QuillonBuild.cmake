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
