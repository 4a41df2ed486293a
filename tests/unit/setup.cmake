# The setup script that showmaker writes, read against the uninstaller's core,
# and the side picture of its pages.
if(NOT WIN32)
  facetry_test(unit_setup unit SOURCES SetupScriptTest.cpp SetupPictureTest.cpp ShowmakerFixtures.cpp
    LIBS facetry_showmaker_core facetry_uninstaller_core facetry_jpeg)
  target_compile_definitions(unit_setup PRIVATE FACETRY_SETUP_TEMPLATE="${CMAKE_SOURCE_DIR}/installer/Setup.nsi"
    FACETRY_SAVER_ICON="${CMAKE_SOURCE_DIR}/saver/resources/Facetry.ico")
endif()
