facetry_test(e2e_saver_window e2e OWN_MAIN SOURCES SaverWindowTest.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter)
add_dependencies(e2e_saver_window Facetry)
target_compile_definitions(e2e_saver_window PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
