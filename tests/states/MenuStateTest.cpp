/*
 * Checks the animator screen from the outside: how stored settings, wheel events and layout files
 * become a zoom, a selection and pixels, and what is written back at the end. A test edits config
 * or the files of the temporary tree, then calls start(), which builds everything anew from them.
 * step() and frame() run and draw the screen, and finish() destroys it and returns the stored
 * file. A reference obtained from start() is dead after finish() or a further start().
 */
#include "MenuStateFixture.hpp"
#include "support/WindowTitle.hpp"

using nlohmann::json;
using quelvo::test::cellColor;
using quelvo::test::MenuStateTest;

namespace
{

bool sameColor(sf::Color a, sf::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

TEST_F(MenuStateTest, ZoomFromSettingsWheelAndBounds)
{
    config["zoomLevel"] = 7;
    auto& screen = start();
    EXPECT_FLOAT_EQ(screen.view().getSize().x, 960.f / 7.f);
    EXPECT_FLOAT_EQ(screen.view().getSize().y, 720.f / 7.f);
    EXPECT_EQ(screen.view().getCenter(), sf::Vector2f(0.f, 0.f));

    wheel(100, 100, 1.f);
    wheel(100, 100, -1.f);
    EXPECT_EQ(screen.zoomLevel(), 7);
    // A wheel event recomputes the size in whole numbers: 960 / 7 gives 137 and 720 / 7 gives 102,
    // while the size set at the start keeps its fraction.
    EXPECT_EQ(screen.view().getSize(), sf::Vector2f(137.f, 102.f)) << "integer division";

    // The last and the first pixel of the 960x720 canvas both count as inside. The two events
    // raise the level from 7 to 9, so a delta of 3 moves it by one level only.
    wheel(959, 719, 3.f);
    wheel(0, 0, 1.f);
    EXPECT_EQ(screen.zoomLevel(), 9) << "16-pixel cells fit the canvas beyond 8";
    EXPECT_EQ(screen.view().getSize(), sf::Vector2f(106.f, 80.f));

    wheel(960, 100, -1.f);
    wheel(100, 720, -1.f);
    wheel(-1, 100, -1.f);
    EXPECT_EQ(screen.zoomLevel(), 9) << "outside the canvas nothing zooms";

    // Once a step has shown the pose's 16-pixel cell (before, the sprite spans the sheet).
    step(1);
    // Forty notches from 9 would lead to 49, so the upper limit is really reached.
    for (int i = 0; i < 40; ++i)
        wheel(500, 500, 1.f);
    EXPECT_EQ(screen.zoomLevel(), 45) << "the top of the range for small cells: 720 / 16";
    EXPECT_EQ(screen.view().getSize(), sf::Vector2f(960.f / 45.f, 16.f))
        << "divided in reals past 16, so the pixels stay square";

    for (int i = 0; i < 50; ++i)
        wheel(500, 500, -1.f);
    EXPECT_EQ(screen.zoomLevel(), 1);
    EXPECT_EQ(screen.view().getSize(), sf::Vector2f(960.f, 720.f));
}

TEST_F(MenuStateTest, StoredZoomOutsideTheRangeIsClamped)
{
    // A stored level is held to 1 to 8, although the wheel can go further once the screen runs: a
    // stored 9 comes back as 8.
    for (const auto& [stored, used] : {std::pair{0, 1}, {-3, 1}, {9, 8}, {1000, 8}})
    {
        SCOPED_TRACE(stored);
        config["zoomLevel"] = stored;
        auto& screen = start();
        EXPECT_EQ(screen.zoomLevel(), used);
        EXPECT_FLOAT_EQ(screen.view().getSize().x, 960.f / static_cast<float>(used));
        finish();
    }
}

TEST_F(MenuStateTest, TitleNamesTheOpenFile)
{
    config["selectedFile"] = 5;
    start();
    step(2);
    EXPECT_EQ(quelvo::test::windowTitle(context->window.getSystemHandle()), "Murvane");
    finish();

    config["selectedFile"] = 0;
    start();
    step(2);
    EXPECT_EQ(quelvo::test::windowTitle(context->window.getSystemHandle()), "Murvane - a.png");
}

TEST_F(MenuStateTest, DefaultBackground)
{
    config["selectedStyle"] = -1;
    auto& screen = start();
    EXPECT_EQ(screen.background(), sf::Color(128, 200, 196, 255));
    EXPECT_NEAR(screen.backgroundEdit()[0], 0.50196f, 1e-5);
    EXPECT_NEAR(screen.backgroundEdit()[1], 0.78431f, 1e-5);
    EXPECT_NEAR(screen.backgroundEdit()[2], 0.76863f, 1e-5);
    step();
    const sf::Image image = frame();
    EXPECT_TRUE(sameColor(image.getPixel(480, 360), sf::Color(128, 200, 196)))
        << "a negative style shows only the background";
    EXPECT_TRUE(sameColor(image.getPixel(965, 5), sf::Color(50, 40, 80))) << "the window behind";
    EXPECT_EQ(screen.fileName(), "a.png") << "the stored file is still opened";
}

TEST_F(MenuStateTest, BackgroundTakesTheLowEightBits)
{
    // 266 keeps 10, -1 becomes 255 and 1000 becomes 232.
    config["background"] = {{"r", 256 + 10}, {"g", -1}, {"b", 1000}};
    auto& screen = start();
    EXPECT_EQ(screen.background(), sf::Color(10, 255, 1000 & 0xFF, 255));
}

TEST_F(MenuStateTest, CurrentCellIsCentredOnTheCanvas)
{
    // Style "Grid", pose "cell5" (byte order: cell5, loop3, once3).
    for (const int zoom : {1, 4})
    {
        SCOPED_TRACE(zoom);
        config["zoomLevel"] = zoom;
        auto& screen = start();
        step();
        // Frame 5 on four columns is column 1, row 1, so the cell starts at pixel 16, 16. Its
        // origin is half a cell.
        EXPECT_EQ(screen.textureRect(), sf::IntRect(16, 16, 16, 16));
        EXPECT_EQ(screen.origin(), sf::Vector2f(8.f, 8.f));
        const sf::Image image = frame();
        const int half = 8 * zoom;
        const sf::Color cell = cellColor(5);
        EXPECT_TRUE(sameColor(image.getPixel(480, 360), cell));
        // At zoom 4 the cell covers columns 448 to 511 and rows 328 to 391. The samples take two
        // opposite corners inside it and the neighbours just outside, at column 512 and row 327,
        // so a shift by one pixel shows.
        EXPECT_TRUE(sameColor(image.getPixel(480 - half, 360 - half), cell));
        EXPECT_TRUE(sameColor(image.getPixel(480 + half - 1, 360 + half - 1), cell));
        EXPECT_TRUE(sameColor(image.getPixel(480 + half, 360), sf::Color(128, 200, 196)));
        EXPECT_TRUE(sameColor(image.getPixel(480, 360 - half - 1), sf::Color(128, 200, 196)));
        finish();
    }
}

TEST_F(MenuStateTest, DestructorStoresItsNineKeys)
{
    config["unknown"] = "kept";
    config["filterText"] = "a";
    config["frameSpeed"] = 9;
    config["selectedStyle"] = 1;
    config["selectedPose"] = 0;
    config["selectedFile"] = 42;
    auto& screen = start();
    // Writes to the folder field without a search, so the stored path must come from the field
    // itself and not from the last folder searched.
    std::snprintf(screen.filesPath(), 255, "%s", "never/searched");
    wheel(10, 10, 1.f);
    const json stored = finish();
    EXPECT_EQ(stored, json::parse(R"({
        "background": {"b": 196, "g": 200, "r": 128}, "filePath": "never/searched",
        "filterText": "a", "frameSpeed": 9, "selectedFile": 42, "selectedPose": 0,
        "selectedStyle": 1, "skipLogos": true, "zoomLevel": 2, "unknown": "kept",
        "selectedFileName": "", "selectedStyleName": "Wide", "selectedPoseName": "all",
        "checkerboard": false, "flipHorizontal": false, "flipVertical": false, "pixelGrid": false, "onionSkin": false, "onionOpacity": 30, "allPoses": false, "playbackSpeed": 100,
        "boxes": false, "alignToPivot": false, "exportScale": 1})"))
        << "an index outside its list is stored back unchanged";
}

TEST_F(MenuStateTest, StoredIndicesOutsideTheirListsSelectNothing)
{
    struct Case
    {
        int style;
        int pose;
        int file;
        const char* styleName;
        const char* poseName;
        const char* fileName;
    };
    // The lists hold two styles, three poses in Grid and one sheet, so 2, 3 and 1 are the first
    // indices past their ends. Without a style there is no pose either, while the sheet is chosen
    // independently of both.
    const Case cases[] = {
        {0, 2, 0, "Grid", "once3", "a.png"}, {2, 0, 0, "", "", "a.png"},
        {-1, 0, 0, "", "", "a.png"},         {0, 3, 0, "Grid", "", "a.png"},
        {0, -1, 0, "Grid", "", "a.png"},     {0, 0, 1, "Grid", "cell5", ""},
        {0, 0, -1, "Grid", "cell5", ""},     {1000000, 1000000, 1000000, "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.pose) + " " +
                     std::to_string(c.file));
        config["selectedStyle"] = c.style;
        config["selectedPose"] = c.pose;
        config["selectedFile"] = c.file;
        auto& screen = start();
        step(3);
        EXPECT_EQ(screen.styleName(), c.styleName);
        EXPECT_EQ(screen.poseName(), c.poseName);
        EXPECT_EQ(screen.fileName(), c.fileName);
        if (std::string(c.poseName).empty() || std::string(c.fileName).empty())
        {
            EXPECT_EQ(screen.textureRect(), sf::IntRect());
        }
        finish();
    }
}

TEST_F(MenuStateTest, StoredFolderPathIsCutToTheField)
{
    const std::string exact(254, 'p');
    config["filePath"] = exact;
    auto& first = start();
    EXPECT_EQ(std::string(first.filesPath()), exact);
    EXPECT_EQ(finish()["filePath"], exact);

    config["filePath"] = exact + "tail";
    auto& second = start();
    EXPECT_EQ(std::string(second.filesPath()), exact);

    // The path has 1 + 127 * 2 = 255 bytes, one more than fits. A plain cut at 254 would keep half
    // of the last two-byte character, and the JSON library by default refuses to write invalid
    // UTF-8. Dropping that character whole leaves 253 bytes.
    std::string wide;
    for (int i = 0; i < 127; ++i)
        wide += "\xC3\xA9";
    config["filePath"] = "x" + wide;
    auto& third = start();
    EXPECT_EQ(std::string(third.filesPath()), "x" + wide.substr(0, 252))
        << "a character that does not fit whole is left out";
    EXPECT_EQ(finish()["filePath"], "x" + wide.substr(0, 252)) << "and the file stays writable";
}

TEST_F(MenuStateTest, DegenerateLayoutsShowNothingAndDoNotStep)
{
    // A and B have no usable grid, C and D no frames, and E no pose to select. The indices 0 to 4
    // pick them in key order.
    dir.write("data/layouts.json", R"({
        "A": {"cols": 0, "rows": 2, "poses": {"p": {"frames": [0, 1], "loop": true}}},
        "B": {"cols": 4, "rows": -2, "poses": {"p": {"frames": [0, 1], "loop": true}}},
        "C": {"cols": 4, "rows": 2, "poses": {"p": {"frames": [], "loop": true}}},
        "D": {"cols": 4, "rows": 2, "poses": {"p": {"frames": null, "loop": true}}},
        "E": {"cols": 4, "rows": 2, "poses": {}}
    })");
    for (int style = 0; style < 5; ++style)
    {
        SCOPED_TRACE(style);
        config["selectedStyle"] = style;
        config["frameSpeed"] = 60;
        auto& screen = start();
        step(30);
        frame();
        EXPECT_EQ(screen.textureRect(), sf::IntRect());
        EXPECT_EQ(screen.currentFrame(), 0);
        EXPECT_EQ(screen.frameTime(), 0.f);
        finish();
    }
}

TEST_F(MenuStateTest, MissingOrBrokenLayoutFileEndsConstruction)
{
    std::filesystem::remove(dir.file("data/layouts.json"));
    // start() throws before it sets the inspector, and the resets at its top clear what was half
    // built, so it can be called again at once.
    EXPECT_THROW(start(), std::runtime_error);
    dir.write("data/layouts.json", "{ not json");
    EXPECT_THROW(start(), std::runtime_error) << "reported with the file's name";
    // This is valid JSON, but an array instead of an object of named styles.
    dir.write("data/layouts.json", "[1, 2]");
    EXPECT_THROW(start(), std::runtime_error);
}
