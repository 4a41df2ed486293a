# The setup script that showmaker writes, read against the uninstaller's core,
# and the side picture of its pages.
if(NOT WIN32)
  facetry_test(unit_setup unit SOURCES SetupScriptTest.cpp SetupPictureTest.cpp ShowmakerFixtures.cpp
    LIBS facetry_showmaker_core facetry_uninstaller_core facetry_jpeg)
  target_compile_definitions(unit_setup PRIVATE FACETRY_SETUP_TEMPLATE="${CMAKE_SOURCE_DIR}/installer/Setup.nsi"
    FACETRY_SAVER_ICON="${CMAKE_SOURCE_DIR}/saver/resources/Facetry.ico")
  # The small disk of showmaker.cmake, for the setup that does not fit.
  set_tests_properties(unit_setup PROPERTIES FIXTURES_REQUIRED showmaker_small_disk RESOURCE_LOCK showmaker_small_disk
    ENVIRONMENT FACETRY_SMALL_DISK=${CMAKE_CURRENT_BINARY_DIR}/small-disk)
endif()
