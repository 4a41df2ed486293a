facetry_test(unit_sequencing unit SOURCES PictureSequencingTest.cpp
  LIBS facetry_sequencing_core facetry_showwriter)
facetry_test(unit_scene unit SOURCES ScenePaletteTest.cpp TextureEdgeTest.cpp TextureStretchTest.cpp PictureSlotTest.cpp ShapesTest.cpp
  FrameMathTest.cpp
  LoadWorkersTest.cpp
  LIBS facetry_scene_core)
# The scene core driven as a scene window drives it, over real show files.
facetry_test(unit_scene_core unit SOURCES SceneCoreTest.cpp LIBS facetry_scene_core facetry_showwriter)
# Texture images made for the screen they show on.
facetry_test(unit_smooth_texture unit SOURCES SmoothTextureTest.cpp LIBS facetry_scene_core facetry_picture_core)
# The pictures of a view loaded on portable threads, with a real GL context
# on the test run's X server (GLX natively; the Windows scene tests load
# them through the scene window).
if(NOT WIN32)
  find_package(X11 REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  facetry_test(unit_picture_loads unit SOURCES PictureLoadsTest.cpp
    LIBS facetry_scene_loads facetry_scene_core facetry_showwriter facetry_jpeg OpenGL::GLX X11::X11)
  # Smooth pictures in real frames, against the same pictures as they come.
  facetry_test(unit_smooth_frames unit SOURCES SmoothFrameTest.cpp LIBS facetry_scene_gl OpenGL::GLX X11::X11)
  set_tests_properties(unit_smooth_frames PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/mesa-leaks.supp")
endif()
