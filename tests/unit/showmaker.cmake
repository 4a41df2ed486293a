facetry_test(unit_showmaker unit
  SOURCES ShowmakerPictureTest.cpp ShowmakerCommandTest.cpp ShowmakerTextTest.cpp ShowmakerFixtures.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/Tones.cpp
  LIBS facetry_showmaker_core facetry_jpeg)

# A disk that really fills up: a small tmpfs mounted around the showmaker
# tests, on both builds (under Wine it is a folder of drive Z:).
set(facetry_small_disk ${CMAKE_CURRENT_BINARY_DIR}/small-disk)
add_test(NAME unit_showmaker_small_disk_mount
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/small-disk.sh mount ${facetry_small_disk})
add_test(NAME unit_showmaker_small_disk_unmount
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/small-disk.sh unmount ${facetry_small_disk})
set_tests_properties(unit_showmaker_small_disk_mount PROPERTIES LABELS unit FIXTURES_SETUP showmaker_small_disk)
set_tests_properties(unit_showmaker_small_disk_unmount PROPERTIES LABELS unit FIXTURES_CLEANUP showmaker_small_disk)
set_tests_properties(unit_showmaker PROPERTIES FIXTURES_REQUIRED showmaker_small_disk RESOURCE_LOCK showmaker_small_disk
  ENVIRONMENT FACETRY_SMALL_DISK=${facetry_small_disk})

# showmaker as `cmake --install` leaves it, moved to another folder.
if(NOT WIN32)
  add_test(NAME unit_installed_showmaker
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installed-showmaker.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(unit_installed_showmaker PROPERTIES LABELS unit TIMEOUT 300)
endif()
