facetry_test(unit_showmaker unit
  SOURCES ShowmakerPictureTest.cpp ShowmakerCommandTest.cpp ShowmakerTextTest.cpp ShowmakerFixtures.cpp
  LIBS facetry_showmaker_core facetry_jpeg)
