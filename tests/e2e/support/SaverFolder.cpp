/*
 * Puts a module copy and its show file under one shared base name in a scratch folder. A failed
 * copy, composition or write is recorded as a test failure, and the test goes on.
 */
#include "tests/e2e/support/SaverFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace e2e {

SaverFolder::SaverFolder(const std::string& saverName, const std::string& modulePath)
    : folder(saverName), name(saverName), scr(folder / (saverName + ".scr")) {
    EXPECT_TRUE(CopyInto(WindowsPathOf(modulePath), scr));
}

void SaverFolder::WriteShow(const ShowContent& content) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ComposeShow(content, bytes, error)) << error;
    EXPECT_TRUE(WriteFileBytes(folder / (name + ".dat"), bytes));
}

ShowContent SaverFolder::PanelShow(const std::string& name) {
    ShowContent content;
    content.name = name;
    content.settings.faceCount = 2;
    // One empty entry for each of the two faces.
    content.pictures = {std::nullopt, std::nullopt};
    return content;
}

}  // namespace e2e
