facetry_test(e2e_uninstaller e2e SOURCES UninstallerTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_e2e_support facetry_uninstaller_core facetry_jpeg advapi32)
add_dependencies(e2e_uninstaller uninstaller)
target_compile_definitions(e2e_uninstaller PRIVATE FACETRY_UNINSTALLER="$<TARGET_FILE:uninstaller>")
# The Shift-JIS suite runs on its own, in the Japanese locale that
# scripts/setup.sh builds (Wine takes the character sets from it).
set_tests_properties(e2e_uninstaller PROPERTIES ENVIRONMENT "GTEST_FILTER=-ShiftJisCodePage.*")
add_test(NAME e2e_uninstaller_shift_jis COMMAND e2e_uninstaller)
set_tests_properties(e2e_uninstaller_shift_jis PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL ON
  ENVIRONMENT "LOCPATH=${FACETRY_DEPS_PREFIX}/../locale;LC_ALL=ja_JP.UTF-8;GTEST_FILTER=ShiftJisCodePage.*")
