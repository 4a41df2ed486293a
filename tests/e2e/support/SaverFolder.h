#pragma once
// A saver as an installation leaves it: NAME.scr (a copy of the built
// module) in a scratch folder of its own, and beside it the show file.

#include <string>

#include "tests/e2e/support/E2E.h"
#include "tools/showmaker/ShowWriter.h"

namespace e2e {

class SaverFolder {
public:
    // modulePath: the built Facetry.scr as a path of the build tree.
    SaverFolder(const std::string& name, const std::string& modulePath);

    // Writes NAME.dat from the show's content.
    void WriteShow(const ShowContent& content);

    // A show of a panel without pictures, which is all a test of the saver
    // window or the jukebox needs, named after the saver.
    static ShowContent PanelShow(const std::string& name);

    const std::string& Scr() const { return scr; }
    std::string operator/(const std::string& file) const { return folder / file; }

private:
    ScratchFolder folder;
    std::string name;
    std::string scr;
};

}  // namespace e2e
