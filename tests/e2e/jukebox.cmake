facetry_test(e2e_jukebox e2e SOURCES JukeboxShowTest.cpp
  LIBS facetry_tone_songs facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter advapi32)
add_dependencies(e2e_jukebox Facetry)
target_compile_definitions(e2e_jukebox PRIVATE FACETRY_SCR="$<TARGET_FILE:Facetry>")
facetry_listening_test(e2e_jukebox)
