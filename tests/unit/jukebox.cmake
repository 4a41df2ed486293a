facetry_test(unit_jukebox unit SOURCES SongOrderTest.cpp LIBS facetry_jukebox_core)
