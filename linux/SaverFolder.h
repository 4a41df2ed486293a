#pragma once
// What the hack plays: a show file, checked before any window opens, or a
// saver folder that `showmaker build` made, with its show file (NAME.dat
// beside NAME.scr) and the songs that the Windows saver's song search would
// find beside it, in the order it lists them.

#include <string>
#include <vector>

struct SaverFolder {
    std::string showPath;
    std::vector<std::string> songs;  // full paths, sorted as the Windows saver sorts them
    bool shuffle = false;            // the first song's name says so
    std::string error;               // one line; empty when the folder has a show
};

// dir may also name a file in the folder, as a file chooser gives it.
SaverFolder ReadSaverFolder(const std::string& dir);

// Why the file at path is no show that the hack can play, in one line
// naming it: it cannot be read, is no regular file, is too short for the
// settings, or names no shape. Empty for a show. (Pictures that do not
// decode leave their faces untextured, as in the Windows saver; that is
// still a show.)
std::string ShowProblem(const std::string& path);
