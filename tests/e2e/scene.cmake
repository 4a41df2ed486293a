facetry_test(e2e_scene e2e SOURCES scene/SceneTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg)
add_dependencies(e2e_scene Facetry)
target_compile_definitions(e2e_scene PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
# The same shows with three workers loading the pictures, with the saver's
# window thread alone, and through a scene palette.
set_tests_properties(e2e_scene PROPERTIES ENVIRONMENT "FACETRY_LOAD_WORKERS=3")
add_test(NAME e2e_scene_without_workers COMMAND e2e_scene)
set_tests_properties(e2e_scene_without_workers PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=0")
add_test(NAME e2e_scene_with_palette COMMAND e2e_scene)
set_tests_properties(e2e_scene_with_palette PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL ON
  ENVIRONMENT "FACETRY_LOAD_WORKERS=3;FACETRY_SCENE_PALETTE=1")

facetry_test(e2e_motion e2e SOURCES scene/MotionTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg)
add_dependencies(e2e_motion Facetry)
target_compile_definitions(e2e_motion PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")

# Pictures whose headers claim far more pixels than are decoded as they are.
facetry_test(e2e_large_pictures e2e SOURCES scene/LargePictureTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter facetry_jpeg psapi)
add_dependencies(e2e_large_pictures Facetry)
target_compile_definitions(e2e_large_pictures PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
