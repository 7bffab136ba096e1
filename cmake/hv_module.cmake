# hv_module(NAME SOURCES ... DEPS ...)
# One static library per subsystem folder. Its include root is src/, so code
# includes "platform/clock.h", "screen/primitives.h" and so on. DEPS are the
# lower layers it may use; an include of a higher layer fails to link.
function(hv_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# hv_tests(NAME SOURCES ... DEPS ... [THREADED FILTER])
# A GoogleTest binary of one subsystem, registered with CTest case by case.
# THREADED is a GoogleTest filter ("Suite*:Other.*") of the cases that start
# threads: they get the label "threaded", which the ThreadSanitizer build
# runs (ctest --preset tsan -L threaded). Nothing when the build has no tests.
function(hv_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "THREADED" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} hv_testing GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    HV_SHARED_DIR="${HV_SHARED_DIR}" HV_SOURCE_DIR="${HV_SOURCE_DIR}")
  if(T_THREADED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${T_THREADED}"
                         TEST_LIST ${name}_threaded_tests
                         PROPERTIES TIMEOUT 120 LABELS threaded)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${T_THREADED}"
                         PROPERTIES TIMEOUT 120)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()
