facetry_test(e2e_scene e2e SOURCES scene/SceneTest.cpp scene/SceneCapture.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg)
add_dependencies(e2e_scene Facetry)
target_compile_definitions(e2e_scene PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")

facetry_test(e2e_motion e2e SOURCES scene/MotionTest.cpp scene/SceneCapture.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg)
add_dependencies(e2e_motion Facetry)
target_compile_definitions(e2e_motion PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")

# Pictures whose headers claim far more pixels than are decoded as they are.
facetry_test(e2e_large_pictures e2e SOURCES scene/LargePictureTest.cpp scene/SceneCapture.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg psapi)
add_dependencies(e2e_large_pictures Facetry)
target_compile_definitions(e2e_large_pictures PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
