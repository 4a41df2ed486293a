facetry_test(win_show_folder win SOURCES ShowFolderTest.cpp
  LIBS facetry_show_win facetry_e2e_support shell32 advapi32)
