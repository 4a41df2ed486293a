# The saver on two monitors. The program needs an X server of two monitors
# and a Wine prefix of its own, so CTest runs it through the script that
# starts them, once for each layout of the second monitor.
add_executable(e2e_monitors_program MonitorsTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp)
target_compile_options(e2e_monitors_program PRIVATE ${FACETRY_WARNINGS})
target_include_directories(e2e_monitors_program PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(e2e_monitors_program PRIVATE facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter
  facetry_jpeg facetry_gtest)
add_dependencies(e2e_monitors_program Facetry)
target_compile_definitions(e2e_monitors_program PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
add_test(NAME e2e_monitors COMMAND ${CMAKE_SOURCE_DIR}/scripts/monitors-test.sh
  $<TARGET_FILE:e2e_monitors_program>)
set_tests_properties(e2e_monitors PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL ON)
