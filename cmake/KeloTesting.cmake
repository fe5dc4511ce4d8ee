# kelo_add_test(<name> [MESSAGE_BOX] [PRACTICE_SERVER] SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# PRACTICE_SERVER: the tests use the run's shared PostgreSQL server (fixture
# "kelo_pg", tests/support/PgTestServer.h).
# MESSAGE_BOX: the program's message box answers MessageDialog, as in the
# running program (for tests of windows; below them messages only go to the
# error output unless a test records them).
# One GoogleTest executable, registered with CTest. Qt needs a platform even for
# widget-free tests, so every test runs on the offscreen platform under one
# QApplication (tests/support/QtTestMain.cpp); discovery
# happens at test time so the build never starts a Qt program. Plain `ctest`
# works without any variables set: the tests carry their environment, and the
# test program itself falls back to the offscreen platform when listing.
#
# Every test has a time limit, so that a dialog nobody closes fails the run
# instead of hanging it. 120 s leaves ample room for the slowest test on a
# busy two-core machine (a few seconds there); give a longer TIMEOUT only to a
# program whose tests need it.
include(GoogleTest)

function(kelo_add_test name)
  cmake_parse_arguments(ARG "MESSAGE_BOX;PRACTICE_SERVER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  set_property(GLOBAL APPEND PROPERTY KELO_TEST_TARGETS ${name})
  if(ARG_MESSAGE_BOX)
    target_compile_definitions(${name} PRIVATE KELO_TEST_MESSAGE_BOX)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Qt6::Widgets Qt6::Test)
  target_compile_options(${name} PRIVATE ${kelo_test_compile_options})
  kelo_precompile_headers(${name} tests)
  # CMake 3.25's discovery splits a list-valued ENVIRONMENT into separate
  # words and keeps only the first variable, so the test program sets the
  # runtime and scratch folders itself (tests/support/QtTestMain.cpp) when
  # they are not given; the platform is also set here for every test.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp PROPERTIES COMPILE_DEFINITIONS
    "KELO_TEST_RUNTIME_DIR=\"${CMAKE_BINARY_DIR}/runtime\";KELO_TEST_TMP_DIR=\"${CMAKE_BINARY_DIR}/testtmp\"")
  set(fixture)
  if(ARG_PRACTICE_SERVER)
    target_compile_definitions(${name} PRIVATE KELO_TEST_PG_NOTE="${KELO_PG_NOTE}")
    set(fixture FIXTURES_REQUIRED kelo_pg)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT} ${fixture}
    DISCOVERY_TIMEOUT 60)
endfunction()

# kelo_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# Every benchmark program shares one main() (kelo_bench_main, bench/support).
function(kelo_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelo_bench_main)
endfunction()
