#pragma once
// How many threads decode and stretch a view's pictures beside the
// window's own thread.

#include <cstdint>

// Each worker holds a decoded picture of up to kMaxDecodedPixels (and, for
// a progressive one, its coefficients), and a 32-bit process has a couple
// of gigabytes for all.
inline constexpr int kMaxLoadWorkers = 3;

// One less than the processors in affinityMask (the ones the process may
// run on: the window's thread keeps one), at most kMaxLoadWorkers and at
// most one per load. requested, when 0 or more, replaces the processors'
// count (tests run the same show with and without workers); it is still
// bounded by kMaxLoadWorkers and the loads.
int LoadWorkerCount(std::uint64_t affinityMask, int loads, int requested = -1);

// The count that a text such as an environment value asks for: "0" to
// "99"; -1 for none, an empty text or anything else.
int RequestedWorkers(const char* text);

// The processors this process may run on, as a mask (the system's
// affinity); 0 when it cannot be read. A machine of more processors than
// the process is given must not get more threads.
std::uint64_t ProcessProcessors();

// LoadWorkerCount for this process: its processors, and the environment
// variable FACETRY_LOAD_WORKERS when it holds a count (tests run a show
// with and without workers).
int LoadWorkersForProcess(int loads);
