facetry_test(unit_sequencing unit SOURCES PictureSequencingTest.cpp
  LIBS facetry_sequencing_core facetry_showwriter)
facetry_test(unit_scene unit SOURCES ScenePaletteTest.cpp TextureEdgeTest.cpp TextureStretchTest.cpp ShapesTest.cpp FrameMathTest.cpp
  LoadWorkersTest.cpp
  LIBS facetry_scene_core)
# The scene core driven as a scene window drives it, over real show files.
facetry_test(unit_scene_core unit SOURCES SceneCoreTest.cpp LIBS facetry_scene_core facetry_showwriter)
# Texture images made for the screen they show on.
facetry_test(unit_smooth_texture unit SOURCES SmoothTextureTest.cpp LIBS facetry_scene_smooth)
