# How the test programs are built and how CTest runs them. Every test program
# registers through add_wine_test; scripts/test.sh runs the entries side by side.
#
# add_wine_test(<name> <sources...> [SECONDS <s>] [SHARDS <n>] [RESOURCE_LOCK <locks...>])
#   Builds the GoogleTest program <name>.exe (linked with GoogleTest and the
#   shared test support) and registers it with CTest as <n> entries
#   <name>.1of<n> .. <name>.<n>of<n> (one entry <name> when n is 1): each runs
#   the program once with GoogleTest's sharding (GTEST_TOTAL_SHARDS,
#   GTEST_SHARD_INDEX), so that every case runs exactly once, in one of the
#   entries, and the entries run side by side. SECONDS is what all the
#   program's entries take together in a run of the whole suite on a quiet
#   8-core machine (the sum of their times in scripts/test.sh's output); without
#   it, the cases counted in the sources give an estimate. Without SHARDS, n is
#   one per WINE_TEST_SHARD_SECONDS of it.
#   Each entry's CTest COST is its share of those seconds: CTest starts the
#   costliest entries first (as long as it has no times of its own from an
#   earlier run in the build folder), so that a long one does not end a run
#   alone, as on a clean clone.
#   Every entry asks CTest for one slot of the "wine" resource: under
#   scripts/test.sh a Wine environment of its own (prefix, wineserver, X
#   display; scripts/wine-env.sh, scripts/wine-test.sh), so that what a
#   program does to its Wine (named mutexes, registry, hot keys, foreground
#   window and keyboard focus) never meets another program's. RESOURCE_LOCK
#   names what the program shares beyond its Wine environment (a folder of the
#   build tree, a fixed port): CTest runs the entries holding a lock one at a
#   time.
#
# add_wine_command_test(<name> [SECONDS <s>] [RESOURCE_LOCK <locks...>] COMMAND <command...>)
#   A test that runs a command using Wine (a script), in a Wine environment of
#   its own like the test programs; SECONDS, its time in a run of the whole
#   suite, is its CTest COST.

# A program is split into entries of about this many seconds each: short
# enough that the entries fill the Wine environments evenly to the end of a
# run, long enough that a program's start is a small part of an entry.
set(WINE_TEST_SHARD_SECONDS 20)
# The seconds of a case counted in the sources, for a program whose time is
# not given: the cheap cases of the library tests.
set(WINE_TEST_MILLISECONDS_PER_CASE 150)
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
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SHARDS;SECONDS" "RESOURCE_LOCK")
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE gtest TestSupport)
  add_dependencies(${name} WineDesktopKeeper)

  if(ARG_SECONDS)
    set(seconds ${ARG_SECONDS})
  else()
    _wine_test_count_cases(cases ${sources})
    math(EXPR seconds "(${cases} * ${WINE_TEST_MILLISECONDS_PER_CASE} + 999) / 1000")
  endif()
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  else()
    math(EXPR shards "(${seconds} + ${WINE_TEST_SHARD_SECONDS} - 1) / ${WINE_TEST_SHARD_SECONDS}")
  endif()
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR cost "(${seconds} + ${shards} - 1) / ${shards}")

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
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SECONDS" "RESOURCE_LOCK;COMMAND")
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh ${ARG_COMMAND})
  _wine_test_properties(${name} "${ARG_RESOURCE_LOCK}")
  if(ARG_SECONDS)
    set_tests_properties(${name} PROPERTIES COST ${ARG_SECONDS})
  endif()
endfunction()
