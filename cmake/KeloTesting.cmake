# kelo_add_test(<name> [MESSAGE_BOX] SOURCES <files...> LIBS <targets...>)
# MESSAGE_BOX: the program's message box answers MessageDialog, as in the
# running program (for tests of windows; below them messages only go to the
# error output unless a test records them).
# One GoogleTest executable, registered with CTest. Qt needs a platform even for
# widget-free tests, so every test runs on the offscreen platform under one
# QApplication (tests/support/QtTestMain.cpp); discovery
# happens at test time so the build never starts a Qt program.
include(GoogleTest)

function(kelo_add_test name)
  cmake_parse_arguments(ARG "MESSAGE_BOX" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  if(ARG_MESSAGE_BOX)
    target_compile_definitions(${name} PRIVATE KELO_TEST_MESSAGE_BOX)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Qt6::Widgets Qt6::Test)
  kelo_precompile_headers(${name} tests)
  set(test_env "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/runtime;KELO_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${test_env}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# kelo_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(kelo_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
