# Facetry.scr in configuration mode, as the display settings and a user start it.
if(NOT FACETRY_E2E_SHOTS)
  set(FACETRY_E2E_SHOTS ${CMAKE_BINARY_DIR}/e2e-shots)
  file(MAKE_DIRECTORY ${FACETRY_E2E_SHOTS})
endif()
facetry_test(e2e_configure e2e SOURCES ConfigureTest.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter advapi32)
add_dependencies(e2e_configure Facetry)
target_compile_definitions(e2e_configure PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
