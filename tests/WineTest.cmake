# How the test programs are built and how CTest runs them. Every test program
# registers through add_wine_test; scripts/test.sh runs the entries side by side.
#
# add_wine_test(<name> <sources...> [SHARDS <n>] [RESOURCE_LOCK <locks...>])
#   Builds the GoogleTest program <name>.exe (linked with GoogleTest and the
#   shared test support) and registers it with CTest as <n> entries
#   <name>.1of<n> .. <name>.<n>of<n> (one entry <name> when n is 1): each runs
#   the program once with GoogleTest's sharding (GTEST_TOTAL_SHARDS,
#   GTEST_SHARD_INDEX), so that every case runs exactly once, in one of the
#   entries, and the entries run side by side. Without SHARDS, n is one per
#   WINE_TEST_CASES_PER_SHARD test cases counted in the sources.
#   Every entry asks CTest for one slot of the "wine" resource: under
#   scripts/test.sh a Wine environment of its own (prefix, wineserver, X
#   display; scripts/wine-env.sh, scripts/wine-test.sh), so that what a
#   program does to its Wine (named mutexes, registry, hot keys, foreground
#   window and keyboard focus) never meets another program's. RESOURCE_LOCK
#   names what the program shares beyond its Wine environment (a folder of the
#   build tree, a fixed port): CTest runs the entries holding a lock one at a
#   time.
#
# add_wine_command_test(<name> [RESOURCE_LOCK <locks...>] COMMAND <command...>)
#   A test that runs a command using Wine (a script), in a Wine environment of
#   its own like the test programs.

# A test entry gets this many cases (counted in the sources) before the
# program is split into another entry; about 25 s a shard on an idle 8-core machine.
set(WINE_TEST_CASES_PER_SHARD 80)
# How long one entry may take; a shard takes seconds, so this only ends a hang.
set(WINE_TEST_TIMEOUT 600)

# The number of TEST, TEST_F and TEST_P cases in the sources.
function(_wine_test_count_cases out_var)
  set(count 0)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    if(path MATCHES "\\.(cpp|cc|cxx)$" AND EXISTS ${path})
      file(STRINGS ${path} cases REGEX "^TEST(_F|_P)?\\(")
      list(LENGTH cases n)
      math(EXPR count "${count} + ${n}")
    endif()
  endforeach()
  set(${out_var} ${count} PARENT_SCOPE)
endfunction()

# The CTest properties every Wine test shares: a Wine environment, the locks.
function(_wine_test_properties test_name locks)
  set_tests_properties(${test_name} PROPERTIES RESOURCE_GROUPS "wine:1" TIMEOUT ${WINE_TEST_TIMEOUT})
  if(locks)
    set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()

function(add_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SHARDS" "RESOURCE_LOCK")
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE gtest TestSupport)
  add_dependencies(${name} WineDesktopKeeper)

  _wine_test_count_cases(cases ${sources})
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  else()
    math(EXPR shards "(${cases} + ${WINE_TEST_CASES_PER_SHARD} - 1) / ${WINE_TEST_CASES_PER_SHARD}")
  endif()
  if(shards LESS 1)
    set(shards 1)
  endif()
  # CTest starts the costliest entries first, so that the long ones do not end the run alone.
  math(EXPR cost "(${cases} + ${shards} - 1) / ${shards}")

  set(command bash ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh ${WINE_PROGRAM} $<TARGET_FILE:${name}> --gtest_brief=0)
  if(shards EQUAL 1)
    add_test(NAME ${name} COMMAND ${command})
    _wine_test_properties(${name} "${ARG_RESOURCE_LOCK}")
    set_tests_properties(${name} PROPERTIES COST ${cost})
  else()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test_name ${name}.${number}of${shards})
      add_test(NAME ${test_name} COMMAND ${command})
      _wine_test_properties(${test_name} "${ARG_RESOURCE_LOCK}")
      set_tests_properties(${test_name} PROPERTIES COST ${cost} ENVIRONMENT
                           "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endif()
endfunction()

function(add_wine_command_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "RESOURCE_LOCK;COMMAND")
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh ${ARG_COMMAND})
  _wine_test_properties(${name} "${ARG_RESOURCE_LOCK}")
endfunction()
