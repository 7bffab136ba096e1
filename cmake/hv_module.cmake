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

# hv_tests(NAME SOURCES ... DEPS ...)
# A GoogleTest binary of one subsystem, registered with CTest case by case.
# Nothing when the build has no tests.
function(hv_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} hv_testing GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    HV_SHARED_DIR="${HV_SHARED_DIR}" HV_SOURCE_DIR="${HV_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
