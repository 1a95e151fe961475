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

# The test programs register through add_wine_test (tests/WineTest.cmake).
