# quillon_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [QT] [LABELS <labels...>])
#
# One GoogleTest executable per call, registered with ctest by gtest_discover_tests so each case
# is its own ctest entry. QT marks tests that need a Qt application: they run on the offscreen
# platform with repeating animations off.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest as source for exactly this: build it for the target.
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
  set(QUILLON_GTEST_MAIN gtest_main)
  set(QUILLON_GTEST gtest)
  set(QUILLON_GMOCK gmock)
else()
  find_package(GTest REQUIRED)
  set(QUILLON_GTEST_MAIN GTest::gtest_main)
  set(QUILLON_GTEST GTest::gtest)
  set(QUILLON_GMOCK GTest::gmock)
endif()

function(quillon_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  # A test whose sources are not all there yet (work in progress in a shared tree) is left out
  # with a warning rather than breaking the configure for everyone; the test command treats
  # the warning as an error.
  foreach(src IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(WARNING "QUILLON-MISSING-SOURCE: ${T_NAME} left out, ${src} does not exist")
      return()
    endif()
  endforeach()
  # A test that runs the stand-in backend in-process exists only where the stand-in is built (on
  # Windows, only for the test suites).
  if("quillon_backend" IN_LIST T_LIBS AND NOT TARGET quillon_backend)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  quillon_warnings(${T_NAME})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE quillon_test_support ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${QUILLON_GMOCK} ${QUILLON_GTEST_MAIN})
  endif()
  # The Qt test main sets QUILLON_TEST_MODE itself; one variable here keeps the property list flat.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
