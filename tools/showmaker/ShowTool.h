#pragma once
// The showmaker command line: create, build and info. Kept apart from
// main() so the tests run the very commands a user types.

#include <ostream>
#include <string>
#include <vector>

#include "tools/showmaker/ToolFiles.h"

// Runs one showmaker command line (without the program name). Progress and
// reports go to out, errors to err; returns the exit status.
// files are what `build` and `setup` copy unless their options name others.
int RunShowmaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const ToolFiles& files = {});

// The saver's page turn lands only for some steps: simulates the page angle
// from its start, and after a rest, and says whether both turns land.
bool PageStepLands(int pageStep);

// Why a name cannot be a saver's file name on Windows; empty when it can.
std::string SaverNameProblem(const std::string& name);
