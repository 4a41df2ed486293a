facetry_test(unit_showmaker unit
  SOURCES ShowmakerPictureTest.cpp ShowmakerCommandTest.cpp ShowmakerTextTest.cpp ShowmakerFixtures.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/Tones.cpp
  LIBS facetry_showmaker_core facetry_jpeg)

# showmaker as `cmake --install` leaves it, moved to another folder.
if(NOT WIN32)
  add_test(NAME unit_installed_showmaker
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installed-showmaker.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(unit_installed_showmaker PROPERTIES LABELS unit TIMEOUT 300)
endif()
