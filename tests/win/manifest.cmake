# The application manifest that each built program carries, read from the
# built files.
facetry_test(win_manifest win SOURCES ManifestTest.cpp LIBS facetry_e2e_support advapi32)
add_dependencies(win_manifest Facetry uninstaller showmaker)
target_include_directories(win_manifest PRIVATE ${FACETRY_VERSION_INCLUDE})
target_compile_definitions(win_manifest PRIVATE FACETRY_SCR="$<TARGET_FILE:Facetry>"
  FACETRY_UNINSTALLER="$<TARGET_FILE:uninstaller>" FACETRY_SHOWMAKER="$<TARGET_FILE:showmaker>")
