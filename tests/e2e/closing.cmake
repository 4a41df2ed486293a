facetry_test(e2e_closing e2e SOURCES ClosingTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg)
add_dependencies(e2e_closing Facetry)
target_compile_definitions(e2e_closing PRIVATE FACETRY_SCR="$<TARGET_FILE:Facetry>")
