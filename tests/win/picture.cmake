# Packed bitmaps handed to GDI's StretchDIBits as they come from the loader.
facetry_test(win_picture win SOURCES BitmapStretchTest.cpp LIBS facetry_picture_core gdi32 user32)
