facetry_test(e2e_show_with_songs e2e SOURCES scene/ShowWithSongsTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_tone_songs facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg)
add_dependencies(e2e_show_with_songs Facetry)
target_compile_definitions(e2e_show_with_songs PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
facetry_listening_test(e2e_show_with_songs)
