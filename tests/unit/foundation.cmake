facetry_test(unit_runmode unit SOURCES RunModeTest.cpp LIBS facetry_runmode)
facetry_test(unit_showfile unit SOURCES ShowFileTest.cpp PathTextTest.cpp MarqueeTest.cpp
  LIBS facetry_showwriter facetry_shell_core facetry_show_core)
