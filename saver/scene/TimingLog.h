#pragma once
// A developer's timing of the scene's work: with the environment variable
// FACETRY_TIMING_LOG naming a file, each step appends one line, the
// steady clock in seconds and the step's name; without it nothing is
// written. A -mwindows program has no standard error to write to. The
// scene's GL thread alone writes it.

void LogTiming(const char* step, int slot = -1);
