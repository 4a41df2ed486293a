#pragma once
// The show's modes, by the settings block's faceCount: the one table that the
// saver and showmaker both read (the mode, its faceCount, its name).

#include <cstdint>
#include <string_view>

// Any faceCount that is not in the table is Unknown: nothing is loaded and
// nothing drawn, but the scene window lives on.
enum class ShowMode { Gallery, Panel, Pyramid, Cube, Unknown };

struct ShowModeEntry {
    ShowMode mode;
    std::int8_t faceCount;  // a shape's picture entries and slots; 0 for the gallery
    std::string_view name;  // as showmaker's --mode and info spell it
};

inline constexpr ShowModeEntry kShowModes[] = {
    {ShowMode::Gallery, 0, "gallery"},
    {ShowMode::Panel, 2, "panel"},
    {ShowMode::Pyramid, 5, "pyramid"},
    {ShowMode::Cube, 6, "cube"},
};

// The table's entry for a faceCount or a name; null for none.
inline constexpr const ShowModeEntry* FindShowMode(std::int8_t faceCount) {
    for (const ShowModeEntry& entry : kShowModes)
        if (entry.faceCount == faceCount) return &entry;
    return nullptr;
}

inline constexpr const ShowModeEntry* FindShowMode(std::string_view name) {
    for (const ShowModeEntry& entry : kShowModes)
        if (entry.name == name) return &entry;
    return nullptr;
}
