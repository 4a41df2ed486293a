# The jukebox plays real songs through MCI. Its own ALSA setup writes every
# stream that Wine opens to a numbered file of its own (truncate false), so
# the test hears the songs one by one, in the order they were played.
set(jukebox_home ${CMAKE_CURRENT_BINARY_DIR}/jukebox-home)
set(jukebox_sound ${CMAKE_CURRENT_BINARY_DIR}/jukebox-sound)
file(MAKE_DIRECTORY ${jukebox_home} ${jukebox_sound})
file(WRITE ${jukebox_home}/.asoundrc "pcm.!default {
  type file
  slave.pcm \"null\"
  file \"${jukebox_sound}/song.wav\"
  format \"wav\"
  truncate false
}
")
facetry_test(win_jukebox win SOURCES JukeboxTest.cpp
  LIBS facetry_jukebox_win facetry_e2e_support winmm advapi32 user32)
target_compile_definitions(win_jukebox PRIVATE FACETRY_JUKEBOX_SOUND="${jukebox_sound}")
set_tests_properties(win_jukebox PROPERTIES ENVIRONMENT "HOME=${jukebox_home}")
