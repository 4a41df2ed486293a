# The scene window and texture preparation in this process, with a real GL.
facetry_test(win_scene win SOURCES scene/SceneWindowTest.cpp scene/PrepareTextureTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/e2e/scene/SceneCapture.cpp
  LIBS facetry_scene_win facetry_showwriter facetry_jpeg shell32 gdi32 user32 opengl32)
