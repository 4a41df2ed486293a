# The fuzz target of tests/fuzz, run natively for a fixed number of inputs
# under the sanitizers of this build (libFuzzer itself: tests/fuzz/run.sh).
if(NOT WIN32)
  add_executable(facetry_fuzz_runs ${CMAKE_SOURCE_DIR}/tests/fuzz/PictureFuzzer.cpp
    ${CMAKE_SOURCE_DIR}/tests/fuzz/FixedRuns.cpp)
  target_compile_options(facetry_fuzz_runs PRIVATE ${FACETRY_WARNINGS})
  target_include_directories(facetry_fuzz_runs PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(facetry_fuzz_runs PRIVATE facetry_picture_core facetry_sequencing_core facetry_show_core)
  set(facetry_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz-runs)
  file(MAKE_DIRECTORY ${facetry_fuzz_dir})
  add_test(NAME unit_fuzz_runs
    COMMAND facetry_fuzz_runs 10000 ${CMAKE_SOURCE_DIR}/build/deps/libjpeg-turbo/testimages)
  set_tests_properties(unit_fuzz_runs PROPERTIES LABELS unit TIMEOUT 300
    ENVIRONMENT FACETRY_FUZZ_DIR=${facetry_fuzz_dir})
endif()
