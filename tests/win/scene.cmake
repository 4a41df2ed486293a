# The scene window and texture preparation in this process, with a real GL.
facetry_test(win_scene win SOURCES scene/SceneWindowTest.cpp scene/PrepareTextureTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/scene/SceneCapture.cpp
  LIBS facetry_scene_win facetry_showwriter facetry_jpeg shell32 gdi32 user32 opengl32)
# Fifty creations and a thousand refills with a real GL under Wine: minutes
# on a slow or busy machine, more than the usual limit allows.
set_tests_properties(win_scene PROPERTIES TIMEOUT 1500)

# Which picture each face shows, frame by frame, with the angles stepped by
# timer messages sent to the window.
facetry_test(win_frames win SOURCES scene/FrameTest.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/scene/SceneCapture.cpp
  LIBS facetry_scene_win facetry_showwriter facetry_jpeg shell32 gdi32 user32 opengl32)

# The portable stretch of the texture images against the system's own.
facetry_test(win_texture_stretch win SOURCES scene/TextureStretchTest.cpp LIBS facetry_scene_core gdi32)
