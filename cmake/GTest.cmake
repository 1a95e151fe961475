# GoogleTest built from Debian's sources with the cross compiler.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${GTEST_SOURCE_DIR}/googletest/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${GTEST_SOURCE_DIR}; run scripts/setup.sh")
endif()
add_library(gtest STATIC ${GTEST_SOURCE_DIR}/googletest/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${GTEST_SOURCE_DIR}/googletest/include
                           PRIVATE ${GTEST_SOURCE_DIR}/googletest)
target_compile_options(gtest PRIVATE -w -fexec-charset=UTF-8)
add_library(gtest_main STATIC ${GTEST_SOURCE_DIR}/googletest/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
target_compile_options(gtest_main PRIVATE -w)
add_library(gmock STATIC ${GTEST_SOURCE_DIR}/googlemock/src/gmock-all.cc)
target_include_directories(gmock SYSTEM PUBLIC ${GTEST_SOURCE_DIR}/googlemock/include
                           PRIVATE ${GTEST_SOURCE_DIR}/googlemock)
target_link_libraries(gmock PUBLIC gtest)
target_compile_options(gmock PRIVATE -w)

# add_wine_test(<name> <sources...>): one test EXE per area, run once by CTest under Wine.
# Every test program links the shared test support (tests/support).
function(add_wine_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE gtest TestSupport)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=0)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
