# The configuration dialog's text work and the warranty text it shows.
set(facetry_warranty_text ${CMAKE_SOURCE_DIR}/saver/resources/warranty.txt)
if(WIN32)
  # Under Wine the build tree's files are on drive Z:.
  set(facetry_warranty_text "Z:${facetry_warranty_text}")
endif()
facetry_test(unit_config unit SOURCES ConfigTextTest.cpp WarrantyTextTest.cpp LIBS facetry_config_core)
target_compile_definitions(unit_config PRIVATE FACETRY_WARRANTY_TEXT="${facetry_warranty_text}")
