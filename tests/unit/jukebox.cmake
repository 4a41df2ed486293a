facetry_test(unit_jukebox unit SOURCES SongOrderTest.cpp SongSearchTest.cpp SongCheckTest.cpp LIBS facetry_jukebox_core)
