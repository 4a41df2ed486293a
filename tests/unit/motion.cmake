facetry_test(unit_motion unit SOURCES MotionTest.cpp GalleryRefillTest.cpp
  LIBS facetry_scene_core facetry_sequencing_core)
