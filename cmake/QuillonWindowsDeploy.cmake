# Lays out the Windows product in BIN_DIR as a user receives it and packs it into ZIP:
#   QuillonAI.exe, data\app.so, every DLL they load (Qt, QCoro, OpenSSL, the MinGW runtime),
#   platforms\qwindows.dll, imageformats\qsvg.dll, iconengines\qsvgicon.dll, the Windows style
#   and the Schannel TLS back-end (without it Qt has no HTTPS).
# Run as `cmake -DBIN_DIR=... -DDEPS=... -DOBJDUMP=... -DRUNTIME_DIRS=a;b -DZIP=... -P this-file`;
# RUNTIME_DIRS are the folders of the MinGW runtime DLLs; STRIP (optional) drops debugging symbols.
cmake_minimum_required(VERSION 3.25)

foreach(required BIN_DIR DEPS OBJDUMP ZIP)
  if(NOT ${required})
    message(FATAL_ERROR "QuillonWindowsDeploy: ${required} is not set")
  endif()
endforeach()

set(exe ${BIN_DIR}/QuillonAI.exe)
set(app ${BIN_DIR}/data/app.so)
foreach(file IN ITEMS ${exe} ${app})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "QuillonWindowsDeploy: ${file} is missing; build the product first")
  endif()
endforeach()

# Plug-ins: folder, file, whether the product is broken without it.
set(plugins
  "platforms|qwindows.dll|required"
  "imageformats|qsvg.dll|required"
  "tls|qschannelbackend.dll|required"
  "iconengines|qsvgicon.dll|optional"
  "styles|qwindowsvistastyle.dll|optional")
set(modules)
set(shipped QuillonAI.exe data)
foreach(entry IN LISTS plugins)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 folder)
  list(GET entry 1 name)
  list(GET entry 2 need)
  set(source ${DEPS}/plugins/${folder}/${name})
  if(EXISTS ${source})
    file(COPY ${source} DESTINATION ${BIN_DIR}/${folder})
    list(APPEND modules ${BIN_DIR}/${folder}/${name})
    list(APPEND shipped ${folder})
  elseif(need STREQUAL "required")
    message(FATAL_ERROR "QuillonWindowsDeploy: the plug-in ${folder}/${name} is not in ${DEPS}")
  endif()
endforeach()
list(REMOVE_DUPLICATES shipped)

# The DLLs each binary imports, followed to the end. file(GET_RUNTIME_DEPENDENCIES) lowercases
# Windows names and then misses Qt6Core.dll on a case-sensitive file system, hence this walk.
set(known)
foreach(dir IN LISTS RUNTIME_DIRS ITEMS ${DEPS}/bin)
  file(GLOB dlls ${dir}/*.dll)
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    string(TOLOWER "${name}" lower)
    if(NOT DEFINED found_${lower})
      set(found_${lower} ${dll})
    endif()
  endforeach()
endforeach()

set(pending ${exe} ${app} ${modules})
set(seen)
while(pending)
  list(POP_FRONT pending binary)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE headers RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "QuillonWindowsDeploy: ${OBJDUMP} cannot read ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" lower)
    if(lower IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lower})
    if(DEFINED found_${lower})
      set(dll ${found_${lower}})
      get_filename_component(dll_name ${dll} NAME)
      file(COPY ${dll} DESTINATION ${BIN_DIR})
      if(STRIP)
        # The MinGW runtime comes with its debugging symbols (libstdc++ alone is 20 MB of them).
        execute_process(COMMAND ${STRIP} --strip-debug ${BIN_DIR}/${dll_name})
      endif()
      list(APPEND shipped ${dll_name})
      list(APPEND pending ${BIN_DIR}/${dll_name})
      message(STATUS "deployed ${dll_name}")
    elseif(lower MATCHES "^(qt6|qcoro|lib)")
      # Anything else not found is Windows' own; a library of ours left behind would only show
      # on the user's machine, as a DLL-not-found dialog.
      message(FATAL_ERROR "QuillonWindowsDeploy: ${binary} needs ${name}, which is not in ${DEPS}/bin or the MinGW runtime")
    endif()
  endforeach()
endwhile()

# The zip holds one folder, so unpacking it gives the program folder and nothing scattered.
get_filename_component(zip_dir ${ZIP} DIRECTORY)
set(stage ${zip_dir}/package/QuillonAI)
file(REMOVE_RECURSE ${zip_dir}/package)
file(MAKE_DIRECTORY ${stage})
foreach(item IN LISTS shipped)
  file(COPY ${BIN_DIR}/${item} DESTINATION ${stage})
endforeach()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip QuillonAI
  WORKING_DIRECTORY ${zip_dir}/package RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "QuillonWindowsDeploy: packing ${ZIP} failed")
endif()
message(STATUS "packed ${ZIP}")
