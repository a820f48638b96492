// The artist's loop, driven as a user drives it: the open sheet, its folder and the layout file
// change on disk while the program runs, and the window follows without a click.
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programLiveReloadTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Vector2i scCanvasCentre(480, 360);
const sf::Color scRed(220, 30, 30);
const sf::Color scBlue(30, 60, 220);
const sf::Color scGreen(40, 200, 60);
const sf::Color scBackground(128, 200, 196);

const char* const scLayouts = R"({
  "Block": {"cols": 2, "rows": 2, "poses": {"all": {"frames": [0, 1, 2, 3], "loop": true}}}
})";

// The bytes of a PNG of 2 x 2 cells of 16 pixels, all of `color`.
std::string sheetBytes(const ProgramRun& run, sf::Color color)
{
    sf::Image image;
    image.create(32, 32, color);
    const fs::path scratch = run.root().parent_path() / "scratch.png";
    image.saveToFile(scratch.string());
    std::ifstream in(scratch, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeRaw(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ProgramLiveReload : public testing::Test
{
protected:
    void SetUp() override
    {
        mRun.writeFile("data/layouts.json", scLayouts);
        mRun.writeFile("sheets/a.png", sheetBytes(mRun, scRed));
        mRun.writeFile("sheets/b.png", sheetBytes(mRun, scGreen));
        mRun.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                            {"selectedPose", 0},
                                                            {"selectedFileName", "a.png"}})
                                               .dump());
        mRun.start();
        ASSERT_TRUE(mRun.waitForWindow()) << mRun.standardError();
        ASSERT_TRUE(mRun.waitForTitle("Murvane - a.png", scWait)) << mRun.title();
        ASSERT_TRUE(waitForCentre(scRed));
    }

    sf::Color centre() const { return mRun.pixel(scCanvasCentre.x, scCanvasCentre.y); }

    /// Returns once the program has surely looked at the disk again after a change and let it
    /// settle, whatever it then did: its steps over a look (0.1 s), the time a change must hold
    /// (0.15 s) and a look more, with a redraw that proves they ran.
    void lookAgain() const { mRun.settle(30); }

    bool waitForCentre(sf::Color color) const
    {
        return waitFor([&] { return colorNear(centre(), color); }, scWait);
    }

    json closeAndReadSettings()
    {
        EXPECT_TRUE(mRun.requestClose());
        EXPECT_TRUE(mRun.waitForExit(Milliseconds(30000)).exitedWith(0)) << mRun.standardOutput();
        return json::parse(mRun.readFile("json/config.json").value_or("null"));
    }

    ProgramRun mRun;
};

TEST_F(ProgramLiveReload, TheOpenSheetFollowsEveryKindOfSave)
{
    // Written in place.
    writeRaw(mRun.path("sheets/a.png"), sheetBytes(mRun, scBlue));
    EXPECT_TRUE(waitForCentre(scBlue)) << "saved in place";

    // Written beside it and renamed over it.
    writeRaw(mRun.path("sheets/.a.png.tmp"), sheetBytes(mRun, scGreen));
    fs::rename(mRun.path("sheets/.a.png.tmp"), mRun.path("sheets/a.png"));
    EXPECT_TRUE(waitForCentre(scGreen)) << "renamed over";

    // Deleted and made again.
    fs::remove(mRun.path("sheets/a.png"));
    writeRaw(mRun.path("sheets/a.png"), sheetBytes(mRun, scRed));
    EXPECT_TRUE(waitForCentre(scRed)) << "deleted and made again";

    // Written in two halves with a pause between: the old image stays meanwhile, then the new
    // one shows.
    const std::string bytes = sheetBytes(mRun, scBlue);
    writeRaw(mRun.path("sheets/a.png"), bytes.substr(0, bytes.size() / 2));
    lookAgain();
    EXPECT_TRUE(colorNear(centre(), scRed)) << "a half-written file never shows";
    {
        std::ofstream out(mRun.path("sheets/a.png"), std::ios::binary | std::ios::app);
        out << bytes.substr(bytes.size() / 2);
    }
    EXPECT_TRUE(waitForCentre(scBlue)) << "the whole file shows";
    EXPECT_EQ(mRun.title(), "Murvane - a.png");

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["selectedStyleName"], "Block");
    EXPECT_EQ(settings["selectedPoseName"], "all");
    EXPECT_EQ(settings["selectedFileName"], "a.png");
}

TEST_F(ProgramLiveReload, NamesAddedToTheFolderAppearAndTheSelectionFollowsTheOpenSheet)
{
    // "0.png" sorts before "a.png": the open sheet moves one row down, and the new name can be
    // opened from the first row without a search.
    mRun.writeFile("sheets/0.png", sheetBytes(mRun, scBlue));
    const sf::Vector2i first = panelPoint("##Files List:first");
    bool opened = false;
    waitFor(
        [&]
        {
            mRun.click(first.x, first.y);
            opened = mRun.title() == "Murvane - 0.png";
            return opened;
        },
        scWait);
    ASSERT_TRUE(opened) << mRun.title();
    EXPECT_TRUE(waitForCentre(scBlue));

    // Deleted while open: it stays on screen.
    fs::remove(mRun.path("sheets/0.png"));
    lookAgain();
    EXPECT_TRUE(colorNear(centre(), scBlue));
    EXPECT_TRUE(mRun.running());

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["selectedFileName"], "0.png");
    EXPECT_EQ(settings["selectedFile"], -1) << "no longer in the list";
}

TEST_F(ProgramLiveReload, LayoutEditsApplyAndMistakesNeverCloseTheWindow)
{
    // A parse error: the layouts in use stay, the sheet keeps playing.
    mRun.writeFile("data/layouts.json", "{\"Block\": {\"cols\": 2,");
    lookAgain();
    EXPECT_TRUE(mRun.running());
    EXPECT_TRUE(colorNear(centre(), scRed));

    // A type error in the style: unplayable, the canvas shows only the background.
    mRun.writeFile("data/layouts.json",
                   R"({"Block": {"cols": "2", "rows": 2, "poses": {"all": {"frames": [0]}}}})");
    EXPECT_TRUE(waitForCentre(scBackground)) << "an unplayable style shows nothing";
    EXPECT_TRUE(mRun.running());

    // A pose without "loop": the same.
    mRun.writeFile("data/layouts.json",
                   R"({"Block": {"cols": 2, "rows": 2, "poses": {"all": {"frames": [0]}}}})");
    lookAgain();
    EXPECT_TRUE(colorNear(centre(), scBackground));
    EXPECT_TRUE(mRun.running());

    // Mended, with a style added before it: "Block" stays selected by its name.
    mRun.writeFile("data/layouts.json", R"({
      "Aardvark": {"cols": 1, "rows": 1, "poses": {"x": {"frames": [0], "loop": true}}},
      "Block": {"cols": 2, "rows": 2, "poses": {"all": {"frames": [0, 1, 2, 3], "loop": true}}}
    })");
    EXPECT_TRUE(waitForCentre(scRed));

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["selectedStyle"], 1) << "the index follows the name";
    EXPECT_EQ(settings["selectedStyleName"], "Block");
}

TEST(ProgramLiveReloadStart, StoredNamesWinOverIndicesThatShifted)
{
    ProgramRun run;
    run.writeFile("data/layouts.json", R"({
      "Aardvark": {"cols": 1, "rows": 1, "poses": {"x": {"frames": [0], "loop": true}}},
      "Block": {"cols": "broken"}
    })");
    run.writeFile("sheets/a.png", "not an image");
    run.writeFile("sheets/b.png", "not an image");
    // The stored style is broken: the window still comes up, on the stored sheet by name.
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyle", 0},
                                                       {"selectedStyleName", "Block"},
                                                       {"selectedFile", 0},
                                                       {"selectedFileName", "b.png"},
                                                       {"filterText", "-a"}})
                                          .dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardOutput();
    EXPECT_TRUE(run.waitForTitle("Murvane - b.png", scWait)) << run.title();
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    const json settings = json::parse(run.readFile("json/config.json").value_or("null"));
    EXPECT_EQ(settings["selectedStyle"], 1);
    EXPECT_EQ(settings["selectedStyleName"], "Block");
    EXPECT_EQ(settings["selectedFile"], 0) << "b.png is the first name the filter lets through";
}

} // namespace
} // namespace quelvo::test::programLiveReloadTest
