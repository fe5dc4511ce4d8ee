# Shared precompiled headers. Three small carrier libraries compile one header
# set each (data layer: Qt Core/Gui and the standard library; windows: plus Qt
# Widgets; tests: plus GoogleTest) and every target reuses the set
# of its kind instead of parsing the Qt headers again in each file. The data
# layer's set holds no widget header, so a widget used there still fails to
# compile.
set(kelo_pch_dir ${PROJECT_SOURCE_DIR}/cmake/pch)
set(kelo_pch_source ${CMAKE_BINARY_DIR}/kelo_pch_carrier.cpp)
file(WRITE ${kelo_pch_source} "// Carries a precompiled header; nothing else.\n")

option(KELO_PRECOMPILED_HEADERS "Use shared precompiled headers" ON)

function(kelo_pch_carrier kind header)
  add_library(kelo_pch_${kind} STATIC ${kelo_pch_source})
  target_link_libraries(kelo_pch_${kind} PRIVATE ${ARGN})
  target_precompile_headers(kelo_pch_${kind} PRIVATE ${kelo_pch_dir}/${header})
endfunction()

# The test programs are glue around the libraries they test: compiled without
# optimisation and debug information they build in half the time, while the
# libraries keep the release flags. The tests' header set must be compiled with
# the same flags, or GCC refuses to use it.
set(kelo_test_compile_options -O0 -g0)

if(KELO_PRECOMPILED_HEADERS)
  kelo_pch_carrier(core KeloPchCore.h Qt6::Core Qt6::Gui)
  kelo_pch_carrier(widgets KeloPchWidgets.h Qt6::Core Qt6::Gui Qt6::Widgets)
  kelo_pch_carrier(tests KeloPchTests.h Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest)
  target_compile_options(kelo_pch_tests PRIVATE ${kelo_test_compile_options})
endif()

# kelo_precompile_headers(<target> [core|widgets|tests]): the target compiles
# with the shared set of its kind (default: widgets).
function(kelo_precompile_headers target)
  if(NOT KELO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(kind widgets)
  if(ARGC GREATER 1)
    set(kind ${ARGV1})
  endif()
  target_precompile_headers(${target} REUSE_FROM kelo_pch_${kind})
endfunction()
