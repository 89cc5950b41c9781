# Fails, naming every offending line, when a file includes a header above its own layer:
#   app/core/**                       must not include app/features/...
#   app/features/<area>/** (not floating_ui) must not include app/features/floating_ui/...
# Run as: cmake -DSOURCE_ROOT=<repository> -P includes_point_down.cmake
if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "SOURCE_ROOT is not set")
endif()

set(offences "")

function(check_files glob forbidden)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/${glob}/*.h ${SOURCE_ROOT}/${glob}/*.cpp)
  foreach(file IN LISTS files)
    if(file MATCHES "^app/features/floating_ui/")
      continue()
    endif()
    file(STRINGS ${SOURCE_ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${forbidden}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      list(APPEND offences "${file}: ${line}")
    endforeach()
  endforeach()
  set(offences "${offences}" PARENT_SCOPE)
endfunction()

check_files(app/core "app/features/")
check_files(app/features "app/features/floating_ui/")

list(LENGTH offences count)
if(count GREATER 0)
  list(JOIN offences "\n  " listed)
  message(FATAL_ERROR "includes that point up (${count}):\n  ${listed}")
endif()
