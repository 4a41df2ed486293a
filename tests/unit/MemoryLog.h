#pragma once
// An install log held in memory, byte by byte as the uninstaller reads one.

#include <cstddef>
#include <string>
#include <utility>

#include "uninstaller/UninstallLog.h"

class MemoryLog final : public LogBytes {
public:
    explicit MemoryLog(std::string bytes) : data(std::move(bytes)) {}
    bool Next(unsigned char& byte) override {
        if (position >= data.size()) return false;
        byte = static_cast<unsigned char>(data[position++]);
        return true;
    }

private:
    std::string data;
    std::size_t position = 0;
};
