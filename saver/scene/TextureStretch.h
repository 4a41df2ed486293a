#pragma once
// The texture image's stretch without the system: a 24-bit bottom-up
// picture onto a 32-bit bottom-up square, each texel the picture's pixel
// that the system's COLORONCOLOR stretch (StretchDIBits, deleting scans)
// picks for it, so the two give the same texels.

#include <cstddef>
#include <cstdint>
#include <vector>

// For each of `to` destination positions along one axis of `from` source
// positions, in memory order, the source position the system takes.
// Columns and rows are picked by different rules when the picture shrinks.
std::vector<int> StretchColumns(int from, int to);
std::vector<int> StretchRows(int from, int to);

// Writes edge x edge texels (blue, green, red, 255) into `square` from the
// width x height picture whose rows of `stride` bytes start at `bits`.
void StretchToSquare(const std::uint8_t* bits, int width, int height, std::size_t stride, std::uint32_t* square,
                     int edge);
