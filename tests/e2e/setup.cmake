# The setup program that the native showmaker makes with makensis: silent
# and clicked-through installs, the installed saver, and the uninstaller.
if(NOT FACETRY_E2E_SHOTS)
  set(FACETRY_E2E_SHOTS ${CMAKE_BINARY_DIR}/e2e-shots)
  file(MAKE_DIRECTORY ${FACETRY_E2E_SHOTS})
endif()
set(FACETRY_NATIVE_BUILD_DIR "${CMAKE_BINARY_DIR}/../native" CACHE PATH
  "The native build tree whose showmaker makes the setup programs of the end-to-end tests")
get_filename_component(facetry_native_showmaker "${FACETRY_NATIVE_BUILD_DIR}/tools/showmaker/showmaker" ABSOLUTE)
facetry_test(e2e_setup e2e SOURCES SetupTest.cpp scene/SceneCapture.cpp ${CMAKE_SOURCE_DIR}/tests/support/FramePixels.cpp
  LIBS facetry_tone_songs facetry_e2e_support facetry_showmaker_core facetry_jpeg advapi32 shell32 version)
# Stands in for the display settings module that Wine lacks, to see what the
# finish page asks of it.
add_library(facetry_settings_module_probe SHARED SettingsModuleProbe.cpp)
target_compile_options(facetry_settings_module_probe PRIVATE ${FACETRY_WARNINGS})
target_link_options(facetry_settings_module_probe PRIVATE -Wl,--kill-at)
add_dependencies(e2e_setup Facetry uninstaller facetry_settings_module_probe)
target_compile_definitions(e2e_setup PRIVATE
  FACETRY_SCR="$<TARGET_FILE:Facetry>" FACETRY_UNINSTALLER="$<TARGET_FILE:uninstaller>"
  FACETRY_SETTINGS_MODULE="$<TARGET_FILE:facetry_settings_module_probe>"
  FACETRY_NATIVE_SHOWMAKER="${facetry_native_showmaker}" FACETRY_E2E_SHOTS="${FACETRY_E2E_SHOTS}")
set_tests_properties(e2e_setup PROPERTIES TIMEOUT 600)
facetry_listening_test(e2e_setup)
set_property(TEST e2e_setup APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-SetupInCp1251.*")
# The setup in the Cyrillic code page 1251, in the Russian locale that
# scripts/setup.sh builds (Wine takes the ANSI code page from it).
add_test(NAME e2e_setup_cp1251 COMMAND e2e_setup)
set_tests_properties(e2e_setup_cp1251 PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL ON)
facetry_listening_test(e2e_setup_cp1251)
set_property(TEST e2e_setup_cp1251 APPEND PROPERTY ENVIRONMENT
  "LOCPATH=${FACETRY_DEPS_PREFIX}/../locale" "LC_ALL=ru_RU.UTF-8" "GTEST_FILTER=SetupInCp1251.*")
# The same setup on 32-bit Windows, where the system folder is system32 for
# every program.
add_test(NAME e2e_setup_win32 COMMAND ${CMAKE_SOURCE_DIR}/scripts/prefix32-test.sh $<TARGET_FILE:e2e_setup>
  --gtest_filter=*SilentSetup.*:SetupTest.AFailedOrEnded*:SetupTest.TheSystemsProgramsList*:SetupTest.ReinstallingWhile*)
set_tests_properties(e2e_setup_win32 PROPERTIES LABELS e2e TIMEOUT 600 RUN_SERIAL ON)
facetry_listening_test(e2e_setup_win32)
