// The animator started with a request from the command line: which folder it mounts, which sheet
// it opens and selects, and what it stores, beside the stored settings it replaces.
#include "MenuStateFixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quelvo::test
{
namespace
{

struct LaunchCase
{
    const char* name;
    std::string folder; ///< relative to the test's tree; made absolute for the request
    std::string file;
    std::string storedName;
    int storedSelection;
    std::string storedFilter;
    std::string opened;
    int selected;
};

class MenuStateLaunch : public MenuStateTest
{
};

TEST_F(MenuStateLaunch, OpensTheRequestAndStoresItAsAPanelChoice)
{
    // The stored folder is "sheets" (relative, as the default is); "others" is another folder.
    writeSheet(dir.file("sheets/b.png"), 4, 2, 16, 16);
    writeSheet(dir.file("others/c.png"), 4, 2, 16, 16);
    writeSheet(dir.file("others/d.png"), 4, 2, 16, 16);
    const std::vector<LaunchCase> rows = {
        {"AnotherFolderOpensItsFirstSheet", "others", "", "b.png", 1, "", "c.png", 0},
        {"AnotherFolderThroughTheFilter", "others", "", "", 1, "d", "d.png", 0},
        {"AnotherFolderAllFilteredOpensNothing", "others", "", "", 1, "zzz", "", -1},
        {"TheStoredFolderKeepsTheStoredIndex", "sheets", "", "", 1, "", "b.png", 1},
        {"TheStoredFolderKeepsTheStoredName", "sheets", "", "a.png", 1, "", "a.png", 0},
        {"ASheetIsSelectedByName", "others", "d.png", "b.png", 0, "", "d.png", 1},
        {"ASheetTheFilterHidesOpensUnselected", "others", "c.png", "", 0, "d", "c.png", -1},
    };
    for (const LaunchCase& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string folder = std::filesystem::absolute(dir.file(row.folder)).string();
        config["selectedFile"] = row.storedSelection;
        config["selectedFileName"] = row.storedName;
        config["filterText"] = row.storedFilter;
        launch = LaunchRequest{folder, row.file};

        MenuStateInspector& screen = start();
        EXPECT_FALSE(context->launch) << "the request is taken once";
        EXPECT_EQ(screen.fileName(), row.opened);
        EXPECT_EQ(std::string(screen.filesPath()), folder);
        step();
        if (!row.opened.empty())
        {
            EXPECT_EQ(screen.sheetSize(), sf::Vector2u(64, 32));
        }

        const nlohmann::json stored = finish();
        EXPECT_EQ(stored["filePath"], folder);
        EXPECT_EQ(stored["selectedFile"], row.selected);
        EXPECT_EQ(stored["selectedFileName"], row.opened);
        EXPECT_EQ(stored["filterText"], row.storedFilter);
    }
}

TEST_F(MenuStateLaunch, WithoutARequestTheStoredSheetOpens)
{
    writeSheet(dir.file("sheets/b.png"), 4, 2, 16, 16);
    config["selectedFile"] = 1;
    MenuStateInspector& screen = start();
    EXPECT_EQ(screen.fileName(), "b.png");
    EXPECT_EQ(std::string(screen.filesPath()), "sheets");
    EXPECT_EQ(finish()["filePath"], "sheets");
}

} // namespace
} // namespace quelvo::test
