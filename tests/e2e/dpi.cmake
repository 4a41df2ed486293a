# The saver's window, band and dialog with the system DPI raised.
facetry_test(e2e_scaled_screen e2e SOURCES DpiTest.cpp
  LIBS facetry_e2e_saver_folder facetry_e2e_support facetry_showwriter advapi32)
add_dependencies(e2e_scaled_screen Facetry)
target_compile_definitions(e2e_scaled_screen PRIVATE FACETRY_SCR="$<TARGET_FILE:Facetry>")
