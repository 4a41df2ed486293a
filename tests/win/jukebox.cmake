# The jukebox plays real songs through MCI. Its own ALSA setup writes every
# stream that Wine opens to a numbered file of its own (truncate false), so
# a test hears the songs one by one, in the order they were played.
# Kept out of the test programs' own folder: there the saver's song search
# ("juk?????.*", which also matches 8.3 names such as JUKEBO~1) would take
# these folders for songs of every show placed beside a test program.
set(FACETRY_JUKEBOX_HOME ${CMAKE_BINARY_DIR}/sound-capture/home CACHE INTERNAL "")
set(FACETRY_JUKEBOX_SOUND ${CMAKE_BINARY_DIR}/sound-capture/streams CACHE INTERNAL "")
file(MAKE_DIRECTORY ${FACETRY_JUKEBOX_HOME} ${FACETRY_JUKEBOX_SOUND})
file(WRITE ${FACETRY_JUKEBOX_HOME}/.asoundrc "pcm.!default {
  type file
  slave.pcm \"null\"
  file \"${FACETRY_JUKEBOX_SOUND}/song.wav\"
  format \"wav\"
  truncate false
}
")

# Tone songs and the captured streams; also used by the end-to-end tests.
add_library(facetry_tone_songs STATIC ToneSongs.cpp ${CMAKE_SOURCE_DIR}/tests/support/Tones.cpp)
target_compile_options(facetry_tone_songs PRIVATE ${FACETRY_WARNINGS})
target_include_directories(facetry_tone_songs PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(facetry_tone_songs PRIVATE FACETRY_JUKEBOX_SOUND="${FACETRY_JUKEBOX_SOUND}")
target_link_libraries(facetry_tone_songs PUBLIC facetry_e2e_support)

# A test that listens: Wine's sound goes to the captured streams.
function(facetry_listening_test name)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "HOME=${FACETRY_JUKEBOX_HOME}")
endfunction()

facetry_test(win_jukebox win SOURCES JukeboxTest.cpp
  LIBS facetry_jukebox_win facetry_tone_songs winmm advapi32 user32)
facetry_listening_test(win_jukebox)
