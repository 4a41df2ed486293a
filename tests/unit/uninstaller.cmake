facetry_test(unit_uninstaller unit SOURCES UninstallLogTest.cpp RemovalScriptTest.cpp LastBackslashTest.cpp
  LIBS facetry_uninstaller_core)
