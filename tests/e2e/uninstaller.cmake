facetry_test(e2e_uninstaller e2e SOURCES UninstallerTest.cpp LIBS facetry_e2e_support facetry_uninstaller_core advapi32)
add_dependencies(e2e_uninstaller uninstaller)
target_compile_definitions(e2e_uninstaller PRIVATE FACETRY_UNINSTALLER="$<TARGET_FILE:uninstaller>")
