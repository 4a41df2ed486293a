# showmaker.exe builds a saver folder from real photos and tone songs; the
# saver in it runs its show and plays its songs.
if(NOT FACETRY_E2E_SHOTS)
  set(FACETRY_E2E_SHOTS ${CMAKE_BINARY_DIR}/e2e-shots)
  file(MAKE_DIRECTORY ${FACETRY_E2E_SHOTS})
endif()
facetry_test(e2e_showmaker e2e SOURCES ShowmakerBuildTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_tone_songs facetry_e2e_support facetry_jpeg advapi32)
add_dependencies(e2e_showmaker Facetry showmaker)
target_compile_definitions(e2e_showmaker PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_SHOWMAKER="$<TARGET_FILE:showmaker>"
  FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
facetry_listening_test(e2e_showmaker)
