facetry_test(unit_sequencing unit SOURCES PictureSequencingTest.cpp
  LIBS facetry_sequencing_core facetry_showwriter)
facetry_test(unit_scene unit SOURCES ScenePaletteTest.cpp TextureEdgeTest.cpp ShapesTest.cpp FrameMathTest.cpp
  LoadWorkersTest.cpp
  LIBS facetry_scene_core)
