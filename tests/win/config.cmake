# The configuration dialog and its small dialogs, created from the saver's
# own templates (the resource script is compiled into the test) with the
# real procedures.
facetry_test(win_config_dialog win OWN_MAIN SOURCES ConfigDialogTest.cpp
  LIBS facetry_config_dialog facetry_resources facetry_showwriter facetry_e2e_support shell32 advapi32 gdi32
  version)
set_source_files_properties(${CMAKE_SOURCE_DIR}/saver/resources/Facetry.rc
  PROPERTIES OBJECT_DEPENDS "${FACETRY_RESOURCE_FILES}")
