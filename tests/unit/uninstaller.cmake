facetry_test(unit_uninstaller unit SOURCES UninstallLogTest.cpp RemovalScriptTest.cpp
  LIBS facetry_uninstaller_core)
