// Looking closely in the built program, driven by real keys and clicks: the checkerboard, flips,
// pixel grid, onion skin, fit zoom and all-poses view judged by the canvas's pixels, the keys
// (and their silence while a text field is edited), the play/pause buttons' state, and the GIF
// export decoded back and compared with the canvas frame by frame.
#include "support/GifReader.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programViewTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

// start() writes no background into the settings, so this is the colour the program uses when none
// is given; the checkerboard test finds the same three numbers in the file saved at closing.
const sf::Color scBackground(128, 200, 196);
const sf::Color scCheckerLight(204, 204, 204);
const sf::Color scCheckerDark(153, 153, 153);
// The outline colour of the selected pose's tile when the poses are shown together.
const sf::Color scSelected(255, 200, 0);
// A canvas point clear of the panel and, at zoom 4, of the centred cell (448..511) and of the row
// of pose tiles (334..625), so no widget or tile is hovered during a capture.
const sf::Vector2i scRestingPlace{700, 650};
const Milliseconds scShortWait(5000);

// The steps sheet: 4 x 2 cells of 16 pixels, transparent but for one 4 x 8 block per cell, in
// the cell's own colour, at x = 4 * (cell % 4) and y = 2..9: it walks right through a pose, and
// neither mirror of it matches the original.
constexpr int scCell = 16;
// Rows 2..9 sit off centre in the 16-row cell: upside down they become 6..13 (y turns into 15 -
// y), so row 2 has ink only in the upright cell and row 13 only in the flipped one.
constexpr int scBlockTop = 2;
constexpr int scBlockHeight = 8;
// Indexed by cell number, so the colour found at a block tells which cell of the sheet is on
// screen.
const sf::Color scColors[8] = {{220, 30, 30},  {30, 170, 30},  {30, 30, 220},  {230, 200, 30},
                               {200, 30, 200}, {240, 120, 20}, {110, 20, 180}, {20, 90, 20}};

// Poses in byte order: down, left, right, up. The big style's cells are 90 x 70.
const char* const scLayouts = R"({
  "Steps": { "cols": 4, "rows": 2, "poses": {
    "up": { "frames": [7, 4], "loop": false },
    "right": { "frames": [6], "loop": true },
    "left": { "frames": [4, 5], "loop": true },
    "down": { "frames": [0, 1, 2, 3], "loop": true } } },
  "Big": { "cols": 2, "rows": 1, "poses": { "still": { "frames": [0, 1], "loop": true } } }
})";

// Draws the sheet in memory from the constants above, so the probes and the picture cannot drift
// apart. Cell 5, for example, is column 1 of the second row: its block covers sheet pixels x
// 20..23 and y 18..25.
sf::Image stepsSheet()
{
    sf::Image image;
    image.create(4 * scCell, 2 * scCell, sf::Color::Transparent);
    for (int cell = 0; cell < 8; ++cell)
        for (int y = scBlockTop; y < scBlockTop + scBlockHeight; ++y)
            for (int x = 4 * (cell % 4); x < 4 * (cell % 4) + 4; ++x)
                image.setPixel(static_cast<unsigned>((cell % 4) * scCell + x),
                               static_cast<unsigned>((cell / 4) * scCell + y), scColors[cell]);
    return image;
}

// The opaque colour expected where `over` is drawn at `percent` opacity on `under`. Integer
// division drops the fraction: red 220 at 30 percent over 128 gives 15560 / 100 = 155, and callers
// compare with a tolerance that absorbs such rounding. `percent` must stay within 0..100, or the
// cast to eight bits could wrap.
sf::Color blend(sf::Color over, sf::Color under, int percent)
{
    const auto mix = [&](int a, int b)
    { return static_cast<sf::Uint8>((a * percent + b * (100 - percent)) / 100); };
    return sf::Color(mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b));
}

// Takes the signed window coordinates the tests calculate with. getPixel() checks no bounds, so
// the point must lie inside the capture.
sf::Color pixel(const sf::Image& shot, int x, int y)
{
    return shot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// Runs one program per test: start() prepares the files and launches it, the test then sends keys
// and clicks and judges the pixels, and closeAndReadSettings() ends the run and shows what was
// remembered. Setup failures throw instead of using ASSERT, which inside a helper would only leave
// the helper and let the test body carry on.
class ProgramView : public testing::Test
{
protected:
    /// Lays the sheets and layouts into the tree and starts on the steps sheet's pose `pose` at
    /// zoom `zoom`, standing still (speed 0), with `changes` merged into the settings.
    void start(const std::string& pose = "down", int zoom = 4, const json& changes = json::object())
    {
        // The folder must exist first, since saveToFile() creates none.
        fs::create_directories(mRun.path("sheets"));
        if (!stepsSheet().saveToFile(mRun.path("sheets/steps.png").string()))
            throw std::runtime_error("cannot write the steps sheet");
        // Two cells of 90 x 70, the left one nearly white and the right one nearly black, so frame
        // 0 can be told both from frame 1 and from the canvas around it.
        sf::Image big;
        big.create(180, 70, sf::Color(240, 240, 240));
        for (unsigned y = 0; y < 70; ++y)
            for (unsigned x = 90; x < 180; ++x)
                big.setPixel(x, y, sf::Color(20, 20, 20));
        if (!big.saveToFile(mRun.path("sheets/big.png").string()))
            throw std::runtime_error("cannot write the big sheet");
        mRun.writeFile("data/layouts.json", scLayouts);
        // The indices follow byte order: big.png is file 0 and steps.png file 1, Big is style 0
        // and Steps style 1. The pose index stays 0 whatever `pose` says, and the name decides:
        // the export case for "up" runs with index 0 and still expects that pose.
        json config = {{"skipLogos", true},  {"filePath", "sheets"},
                       {"selectedFile", 1},  {"selectedFileName", "steps.png"},
                       {"selectedStyle", 1}, {"selectedStyleName", "Steps"},
                       {"selectedPose", 0},  {"selectedPoseName", pose},
                       {"frameSpeed", 0},    {"zoomLevel", zoom}};
        // Merged last, so a test's value replaces the default of the same key, as the export test
        // does with frameSpeed. A null in `changes` would remove the key.
        config.merge_patch(changes);
        mRun.writeFile("json/config.json", config.dump());
        mRun.start();
        if (!mRun.waitForWindow())
            throw std::runtime_error("no window: " + mRun.standardOutput() + mRun.standardError());
        // Built from the merged settings, so a test that selects another sheet waits for that
        // sheet's title.
        const std::string title =
            "Murvane - " + config.value("selectedFileName", std::string("steps.png"));
        if (!mRun.waitForTitle(title))
            throw std::runtime_error("title is '" + mRun.title() + "'");
        // The pointer goes to its resting place and a few frames pass before the test takes its
        // first capture, so that no hover state from startup is in it.
        rest();
        mRun.settle(3);
    }

    void rest() const { mRun.moveMouse(scRestingPlace.x, scRestingPlace.y); }

    /// The window pixel at the centre of sheet pixel (x, y) of a 16-pixel cell shown at `zoom`
    /// (the cell's centre at the canvas centre).
    static sf::Vector2i at(int x, int y, int zoom)
    {
        // (480, 360) is the centre of the 960 x 720 canvas, and half a cell is 8 * zoom. At zoom
        // 4, sheet pixel (1, 5) gives x = 448 + 4 + 2 = 454 and y = 328 + 20 + 2 = 350.
        // Coordinates below 0 or above 15 are allowed and give points outside the cell.
        return {480 - 8 * zoom + x * zoom + zoom / 2, 360 - 8 * zoom + y * zoom + zoom / 2};
    }

    // Asks the running program at each call, which is what lets waitForShown() poll it. To compare
    // several points of one moment, take a single capture() and read it with pixel().
    sf::Color shown(int x, int y, int zoom) const
    {
        const sf::Vector2i p = at(x, y, zoom);
        return mRun.pixel(p.x, p.y);
    }

    /// Waits until the canvas shows `color` at sheet pixel (x, y).
    bool waitForShown(int x, int y, int zoom, sf::Color color, int tolerance = 8) const
    {
        // Returns false when the time runs out, so callers wrap the call in EXPECT or ASSERT.
        // Waiting for a colour that was already there before the key press would prove nothing;
        // choose a point that changes.
        return waitFor([&] { return colorNear(shown(x, y, zoom), color, tolerance); }, scShortWait,
                       Milliseconds(20));
    }

    void save(const std::string& name) const { mRun.saveCapture(mRun.path(name + ".png")); }

    // Reads the settings only after the process has ended, so that what is written on closing is
    // in the file. A bad exit status is recorded as a failure and the reading goes on; a missing
    // window or file throws. The program is gone afterwards, so window checks must come before
    // this call.
    json closeAndReadSettings()
    {
        if (!mRun.requestClose())
            throw std::runtime_error("no window to close");
        const ExitStatus status = mRun.waitForExit();
        EXPECT_TRUE(status.exitedWith(0)) << mRun.standardOutput() << mRun.standardError();
        const std::optional<std::string> text = mRun.readFile("json/config.json");
        if (!text)
            throw std::runtime_error("no settings file after closing");
        return json::parse(*text);
    }

    // googletest builds a new fixture object for each test and each parameter, so no test sees
    // another's files or program.
    ProgramRun mRun;
};

/// The frame of pose "down" the canvas shows at `zoom` (its block's colour where that frame's
/// block is), or -1.
int downFrameShown(const sf::Image& shot, int zoom)
{
    // The blocks of cells 0..3 stand in separate columns, so one probe per frame is enough: column
    // 4 * frame + 1, row 5. At zoom 4, frame 2 is looked for at x = 448 + 36 + 2 = 486, y = 350.
    // This holds for a single unflipped cell centred on the canvas, and a faint onion-skin
    // neighbour is too far from its full colour to count.
    for (int frame = 0; frame < 4; ++frame)
    {
        const int x = 480 - 8 * zoom + (4 * frame + 1) * zoom + zoom / 2;
        const int y = 360 - 8 * zoom + 5 * zoom + zoom / 2;
        if (colorNear(pixel(shot, x, y), scColors[frame], 4))
            return frame;
    }
    return -1;
}

// Compares the sums of the channels and asks for a drop of more than 30. Grid lines and outlines
// are tested this way, without fixing their exact colour: against the background, whose sum is
// 524, a pixel passes at 493 or less.
bool darker(sf::Color a, sf::Color than)
{
    return a.r + a.g + a.b + 30 < than.r + than.g + than.b;
}

TEST_F(ProgramView, CheckerboardFillsTransparencyAndTheBackgroundStaysTheChoice)
{
    start("down", 4, {{"checkerboard", true}});
    save("checkerboard");
    // Sheet pixels counted from the cell's corner; values outside 0..15 lie beyond the cell, where
    // the pattern goes on. (-4, 3) is in square column -1, row 0, an odd sum, so dark; (20, 20) is
    // in column 2, row 2, an even sum, so light.
    struct Probe
    {
        int x;
        int y;
        sf::Color color;
    };
    // Squares of 8 sheet pixels from the cell's corner: light where column + row is even.
    const Probe probes[] = {{2, 5, scColors[0]},      {5, 0, scCheckerLight},
                            {13, 3, scCheckerDark},   {13, 12, scCheckerLight},
                            {5, 12, scCheckerDark},   {-4, 3, scCheckerDark},
                            {-12, 3, scCheckerLight}, {20, 20, scCheckerLight}};
    const sf::Image shot = mRun.capture();
    for (const Probe& p : probes)
    {
        const sf::Vector2i w = at(p.x, p.y, 4);
        EXPECT_TRUE(colorNear(pixel(shot, w.x, w.y), p.color, 2)) << p.x << ',' << p.y;
    }

    mRun.pressKey("c");
    rest();
    // (13, 3) showed a dark square before, so the background colour there can only come from the
    // change.
    EXPECT_TRUE(waitForShown(13, 3, 4, scBackground, 2)) << "C turns it off";
    EXPECT_TRUE(colorNear(mRun.pixel(4, 4), scBackground, 2));
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["checkerboard"], false);
    // Switching the checkerboard on and off must leave the chosen background colour as it was.
    EXPECT_EQ(settings["background"], json({{"r", 128}, {"g", 200}, {"b", 196}}));
}

TEST_F(ProgramView, FlipsMirrorTheCellInPlace)
{
    start();
    // The block of cell 0: sheet columns 0-3, rows 2-9. Mirrored: columns 12-15, rows 6-13.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        sf::Vector2i ink;
        sf::Vector2i empty;
    };
    // The steps build on each other: each action changes the orientation left by the one before,
    // so their order matters. A horizontal flip turns x into 15 - x, which moves the ink from (1,
    // 2) to (14, 2); the vertical flip then moves it to (14, 13), and the second H brings it back
    // to the left at (1, 13).
    const Step steps[] = {
        {"as drawn", [] {}, {1, 2}, {14, 2}},
        {"H flips horizontally", [&] { mRun.pressKey("h"); }, {14, 2}, {1, 2}},
        {"and the Flip V box vertically",
         [&]
         {
             const sf::Vector2i box = panelPoint("Flip V");
             mRun.click(box.x, box.y);
         },
         {14, 13},
         {14, 2}},
        {"H again: vertically only", [&] { mRun.pressKey("h"); }, {1, 13}, {1, 2}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        rest();
        // Waiting for the ink comes first: once it is in its new place, the canvas has been
        // redrawn and the spot that must be empty can be read without waiting.
        EXPECT_TRUE(waitForShown(step.ink.x, step.ink.y, 4, scColors[0]));
        EXPECT_TRUE(colorNear(shown(step.empty.x, step.empty.y, 4), scBackground, 2));
    }
    save("flipped");
    const json settings = closeAndReadSettings();
    // H was pressed twice and cancels out; the vertical box was clicked once and stays on.
    EXPECT_EQ(settings["flipHorizontal"], false);
    EXPECT_EQ(settings["flipVertical"], true);
}

TEST_F(ProgramView, PixelGridAtZoomFourAndNoneAtThreeTheOutlineAtBoth)
{
    start("down", 4, {{"pixelGrid", true}});
    save("grid4");
    // Zoom 4: the cell spans 448..511; a line on the first window column of each sheet pixel.
    sf::Image shot = mRun.capture();
    // Row 350 is 22 window pixels below the cell's top at 328, in the middle of sheet row 5, so
    // only the vertical lines can darken the points read along it.
    const int row = 350; // inside sheet row 5, away from the row lines at 348 and 352
    EXPECT_TRUE(darker(pixel(shot, 452, row), scColors[0])) << "line between sheet columns 0 and 1";
    EXPECT_TRUE(colorNear(pixel(shot, 453, row), scColors[0], 2));
    EXPECT_TRUE(colorNear(pixel(shot, 455, row), scColors[0], 2));
    EXPECT_TRUE(darker(pixel(shot, 453, 348), scColors[0])) << "line between sheet rows 4 and 5";
    EXPECT_TRUE(darker(pixel(shot, 447, row), scBackground)) << "outline left of the cell";
    EXPECT_TRUE(darker(pixel(shot, 512, row), scBackground)) << "outline right of the cell";
    // One pixel further out is plain background again: the outline is a single pixel wide.
    EXPECT_TRUE(colorNear(pixel(shot, 446, row), scBackground, 2));

    // Down: zoom 3, the cell spans 456..503 and the block's pixels are all its colour.
    mRun.pressKey("Down");
    rest();
    // This probe is window pixel (460, 352), which at zoom 4 lies on grid lines and is darkened.
    // It therefore shows the block's plain colour only after the zoom has changed.
    ASSERT_TRUE(waitForShown(1, 5, 3, scColors[0]));
    save("grid3");
    shot = mRun.capture();
    // The block is 4 x 8 sheet pixels, so 12 x 24 window pixels at zoom 3, and starts two sheet
    // rows below the cell's top at 336. ASSERT stops at the first wrong pixel; a stray grid would
    // otherwise report dozens of failures.
    for (int x = 456; x < 456 + 12; ++x)
        for (int y = 342; y < 342 + 24; ++y)
            ASSERT_TRUE(colorNear(pixel(shot, x, y), scColors[0], 2)) << x << ',' << y;
    EXPECT_TRUE(darker(pixel(shot, 455, 350), scBackground)) << "outline at zoom 3";
    EXPECT_TRUE(colorNear(pixel(shot, 454, 350), scBackground, 2));

    mRun.pressKey("g");
    rest();
    // The outline belongs to the same switch as the grid: with G its pixel turns back into
    // background, even at a zoom where no inner lines were drawn.
    EXPECT_TRUE(waitFor([&] { return colorNear(mRun.pixel(455, 350), scBackground, 2); },
                        scShortWait));
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["pixelGrid"], false);
    EXPECT_EQ(settings["zoomLevel"], 3);
}

TEST_F(ProgramView, OnionSkinShowsThePreviousAndNextFramesFaintly)
{
    // The pose stands still at speed 0, so the Right key alone decides which frame is current and
    // which are its neighbours.
    start("down", 4, {{"onionSkin", true}});
    mRun.pressKey("Right");
    rest();
    ASSERT_TRUE(waitForShown(6, 5, 4, scColors[1])) << "Right: frame 1";
    save("onion");
    sf::Image shot = mRun.capture();
    // Row 5 crosses each block, and x picks the frame: 2, 6, 10 and 14 lie in the blocks of frames
    // 0, 1, 2 and 3. Since the blocks do not overlap, a neighbour shows beside the current frame
    // and not under it.
    const auto shownIn = [&](const sf::Image& image, int x)
    {
        const sf::Vector2i w = at(x, 5, 4);
        return pixel(image, w.x, w.y);
    };
    // Frame 0's red at 30 percent over the background is (155, 149, 146). The settings given to
    // start() hold no opacity, so 30 is the program's own default, as the saved file confirms at
    // the end.
    EXPECT_TRUE(colorNear(shownIn(shot, 2), blend(scColors[0], scBackground, 30), 4)) << "frame 0";
    EXPECT_TRUE(colorNear(shownIn(shot, 10), blend(scColors[2], scBackground, 30), 4)) << "frame 2";
    EXPECT_TRUE(colorNear(shownIn(shot, 14), scBackground, 2)) << "frame 3 is no neighbour";

    // Home: frame 0 of a looping pose, whose previous frame is the last.
    mRun.pressKey("Home");
    rest();
    ASSERT_TRUE(waitForShown(2, 5, 4, scColors[0]));
    shot = mRun.capture();
    // The pose loops, so before frame 0 comes frame 3, which was empty a moment ago; frame 1
    // follows as usual.
    EXPECT_TRUE(colorNear(shownIn(shot, 14), blend(scColors[3], scBackground, 30), 4));
    EXPECT_TRUE(colorNear(shownIn(shot, 6), blend(scColors[1], scBackground, 30), 4));

    mRun.pressKey("o");
    rest();
    EXPECT_TRUE(waitForShown(14, 5, 4, scBackground, 2)) << "O turns it off";
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["onionSkin"], false);
    EXPECT_EQ(settings["onionOpacity"], 30);
}

// The pair holds the opacity written to the settings file, then the one expected both on the
// canvas and in the file saved at closing.
class ProgramViewOnionOpacity : public ProgramView,
                                public testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(ProgramViewOnionOpacity, TheStoredOpacityIsUsedWithinZeroToHundred)
{
    const auto [stored, used] = GetParam();
    start("down", 4, {{"onionSkin", true}, {"onionOpacity", stored}});
    mRun.pressKey("Right");
    rest();
    ASSERT_TRUE(waitForShown(6, 5, 4, scColors[1]));
    // With frame 1 current, column 2 shows frame 0 alone: the plain background at opacity 0, and
    // the block's full colour at 100.
    EXPECT_TRUE(colorNear(shown(2, 5, 4), blend(scColors[0], scBackground, used), 4));
    EXPECT_EQ(closeAndReadSettings()["onionOpacity"], used);
}

// One value inside the range is kept; one beyond each end is brought to the nearest limit.
INSTANTIATE_TEST_SUITE_P(Opacities, ProgramViewOnionOpacity,
                         testing::Values(std::pair{60, 60}, std::pair{150, 100}, std::pair{-5, 0}));

TEST_F(ProgramView, FitZoomTakesTheLargestWholeFactor)
{
    // 90 x 70 cells: zoom 10 makes them 900 x 700, zoom 11 would not fit.
    start("still", 4,
          {{"selectedFile", 0},
           {"selectedFileName", "big.png"},
           {"selectedStyle", 0},
           {"selectedStyleName", "Big"}});
    const sf::Color cell(240, 240, 240);
    // At zoom 4 the cell covers 300..659, so 300 is its first column.
    EXPECT_TRUE(colorNear(mRun.pixel(300, 360), cell, 2)) << "zoom 4: 360 wide";
    mRun.pressKey("f");
    rest();
    // Column 30 is the first one covered at zoom 10 (480 - 450). At zoom 9 the cell would begin at
    // 75, so this wait cannot end on a smaller factor.
    ASSERT_TRUE(
        waitFor([&] { return colorNear(mRun.pixel(30, 360), cell, 2); }, scShortWait));
    save("fit");
    const sf::Image shot = mRun.capture();
    // The four edges are tested from both sides or at their first pixel: the cell must cover
    // 30..929 across and begin at row 10, so a larger factor fails here.
    EXPECT_TRUE(colorNear(pixel(shot, 29, 360), scBackground, 2));
    EXPECT_TRUE(colorNear(pixel(shot, 929, 360), cell, 2));
    EXPECT_TRUE(colorNear(pixel(shot, 930, 360), scBackground, 2));
    EXPECT_TRUE(colorNear(pixel(shot, 480, 10), cell, 2));
    EXPECT_TRUE(colorNear(pixel(shot, 480, 9), scBackground, 2));
    EXPECT_EQ(closeAndReadSettings()["zoomLevel"], 10);
}

TEST_F(ProgramView, SmallCellsZoomPastEightAndTheStoredZoomKeepsItsMeaning)
{
    // The stored number is the factor itself: at 12 the cell begins at x 384, the block covers
    // 384..431, and column 4 beside it is background.
    start("down", 12);
    EXPECT_TRUE(waitForShown(1, 5, 12, scColors[0])) << "a stored 12 shows at 12";
    EXPECT_TRUE(colorNear(shown(4, 5, 12), scBackground, 2));
    mRun.pressKey("f");
    rest();
    // 720 / 16: the cell fills the canvas's height, the top of its range.
    EXPECT_TRUE(waitForShown(3, 9, 45, scColors[0])) << "fit: 45, the top of the wide range";
    EXPECT_TRUE(colorNear(shown(4, 9, 45), scBackground, 2));
    // Up at the top of the range must change nothing. The frames after it give the key time to act
    // before the program closes.
    mRun.pressKey("Up");
    mRun.settle(2);
    EXPECT_EQ(closeAndReadSettings()["zoomLevel"], 45);
}

TEST_F(ProgramView, AllPosesPlayInStepLabelledAndAClickSelects)
{
    start();
    mRun.pressKey("a");
    rest();
    // Four 16-pixel poses at zoom 4 in one row centred on the canvas, 12 pixels apart; under
    // each, its name. Frame 0 of each: cells 0, 4, 6, 7.
    const int tileTop = 318;
    // Four tiles of 64 pixels and three gaps of 12 are 292 wide, so the row begins at (960 - 292)
    // / 2 = 334, and each tile is 76 after the last.
    const auto tileLeft = [](int tile) { return 334 + 76 * tile; };
    // Reads the middle of the block `cell` would have in `tile`. For cell 5 in tile 1: 410 + 16 +
    // 8 = 434, and 22 pixels down is sheet row 5.
    const auto blockColour = [&](const sf::Image& shot, int tile, int cell)
    { return pixel(shot, tileLeft(tile) + (4 * (cell % 4)) * 4 + 8, tileTop + 22); };
    // One expected cell per tile, in the order of the tiles; the list must have four entries. A
    // single capture serves the four checks, so they describe the same moment.
    const auto expectCells = [&](const std::vector<int>& cells)
    {
        const sf::Image shot = mRun.capture();
        for (int tile = 0; tile < 4; ++tile)
            EXPECT_TRUE(colorNear(blockColour(shot, tile, cells[static_cast<std::size_t>(tile)]),
                                  scColors[cells[static_cast<std::size_t>(tile)]], 4))
                << "tile " << tile;
    };
    ASSERT_TRUE(waitFor(
        [&] { return colorNear(blockColour(mRun.capture(), 3, 7), scColors[7], 4); }, scShortWait));
    save("all-poses");
    expectCells({0, 4, 6, 7});

    const sf::Image shot = mRun.capture();
    // Counts nearly white pixels in the 22 rows just below the tiles, where the names are written.
    const auto whiteIn = [&](int left, int right)
    {
        int count = 0;
        for (int y = tileTop + 64; y < tileTop + 64 + 22; ++y)
            for (int x = left; x < right; ++x)
                count += colorNear(pixel(shot, x, y), sf::Color::White, 30) ? 1 : 0;
        return count;
    };
    for (int tile = 0; tile < 4; ++tile)
    {
        EXPECT_GT(whiteIn(tileLeft(tile), tileLeft(tile) + 64), 10) << "label of tile " << tile;
        // The gap between two tiles is 64..75 from the left tile's edge; leaving out two pixels on
        // each side, no text may stand in it, so a long name cannot run into the next one.
        EXPECT_EQ(whiteIn(tileLeft(tile) + 66, tileLeft(tile) + 74), 0) << "gap after " << tile;
    }
    EXPECT_GT(whiteIn(tileLeft(0), tileLeft(0) + 64), whiteIn(tileLeft(3), tileLeft(3) + 64))
        << "\"down\" is longer than \"up\"";
    EXPECT_TRUE(colorNear(pixel(shot, tileLeft(0) - 1, tileTop + 30), scSelected, 4))
        << "the selected pose is outlined";

    // One clock: three steps on, each pose where its own length and loop flag put it.
    for (int i = 0; i < 3; ++i)
        mRun.pressKey("Right");
    rest();
    ASSERT_TRUE(waitFor(
        [&] { return colorNear(blockColour(mRun.capture(), 0, 3), scColors[3], 4); }, scShortWait));
    // At step 3, "down" with four frames shows its last, cell 3; "left" with two loops round to
    // its second, cell 5; "right" has only cell 6; "up" does not loop and stays on its last frame,
    // cell 4.
    expectCells({3, 5, 6, 4});
    mRun.pressKey("Home");
    rest();
    ASSERT_TRUE(waitFor(
        [&] { return colorNear(blockColour(mRun.capture(), 0, 0), scColors[0], 4); }, scShortWait));
    expectCells({0, 4, 6, 7});

    // The middle of the third tile, which is "right" in byte order.
    mRun.click(tileLeft(2) + 32, tileTop + 32);
    rest();
    EXPECT_TRUE(waitFor(
        [&]
        { return colorNear(mRun.pixel(tileLeft(2) - 1, tileTop + 30), scSelected, 4); },
        scShortWait));
    // The outline has moved: the pose selected before must have lost it.
    EXPECT_FALSE(colorNear(mRun.pixel(tileLeft(0) - 1, tileTop + 30), scSelected, 4));
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["selectedPoseName"], "right");
    EXPECT_EQ(settings["allPoses"], true);
}

TEST_F(ProgramView, SpaceArrowsHomeEndAndUpDownDriveThePlayback)
{
    start("down", 4, {{"frameSpeed", 6}});
    ASSERT_TRUE(waitFor([&] { return downFrameShown(mRun.capture(), 4) == 2; }, scShortWait))
        << "playing";
    mRun.pressKey("space");
    rest();
    const int paused = downFrameShown(mRun.capture(), 4);
    // downFrameShown() gives -1 when it recognises no frame; without this check the comparisons
    // below could pass on -1 each time.
    ASSERT_GE(paused, 0);
    // Several looks instead of one: a pose still playing would have to be back at the same frame
    // each time to pass.
    for (int i = 0; i < 3; ++i)
    {
        mRun.settle(12);
        EXPECT_EQ(downFrameShown(mRun.capture(), 4), paused) << "Space paused";
    }
    mRun.pressKey("space");
    EXPECT_TRUE(waitFor([&] { return downFrameShown(mRun.capture(), 4) != paused; }, scShortWait))
        << "Space plays again";

    // Paused again, so that from here only the keys move the pose. Which frame it stopped on does
    // not matter, as the walk begins with Home.
    mRun.pressKey("space");
    struct Step
    {
        const char* key;
        int frame;
    };
    // The walk crosses the loop's seam both ways: Right from the last frame gives 0, and Left from
    // 0 gives 3. Each step starts from the frame the one before reached.
    for (const Step& step : {Step{"Home", 0}, Step{"End", 3}, Step{"Right", 0}, Step{"Left", 3},
                             Step{"Left", 2}, Step{"Home", 0}, Step{"Left", 3}})
    {
        SCOPED_TRACE(step.key);
        mRun.pressKey(step.key);
        EXPECT_TRUE(
            waitFor([&] { return downFrameShown(mRun.capture(), 4) == step.frame; }, scShortWait))
            << downFrameShown(mRun.capture(), 4);
    }
    mRun.settle(12);
    EXPECT_EQ(downFrameShown(mRun.capture(), 4), 3) << "a step pauses";

    mRun.pressKey("Up");
    EXPECT_TRUE(waitFor([&] { return downFrameShown(mRun.capture(), 5) == 3; }, scShortWait));
    mRun.pressKey("Down");
    mRun.pressKey("Down");
    EXPECT_TRUE(waitFor([&] { return downFrameShown(mRun.capture(), 3) == 3; }, scShortWait));
}

TEST_F(ProgramView, KeysAreIgnoredWhileTypingInAField)
{
    start();
    // The canvas only: the panel to its right does change, as the typed text appears in the field.
    const sf::IntRect canvas(0, 0, 960, 720);
    const sf::Image before = mRun.capture();
    const sf::Vector2i filter = panelPoint("Filter##Files Filter");
    mRun.click(filter.x, filter.y);
    // Each letter is a view key used by the other tests: grid, onion skin, horizontal flip, poses
    // together, checkerboard and fit. With Right and Up added, any key that got through would
    // change the frame, the zoom or a setting.
    mRun.typeText("gohacf");
    mRun.pressKey("Right");
    mRun.pressKey("Up");
    mRun.settle(3);
    const sf::Image typing = mRun.capture();
    // Every second pixel each way is enough: at zoom 4 the grid's lines lie on even columns and
    // rows (448, 452... and 328, 332...), so the samples still meet them.
    for (int y = 0; y < canvas.height; y += 2)
        for (int x = 0; x < canvas.width; x += 2)
            ASSERT_EQ(pixel(typing, x, y), pixel(before, x, y)) << x << ',' << y;

    // Empties the field while it still has the focus, so that no filter is stored; the click on
    // the canvas then takes the focus away, and the next G must work as a key again.
    mRun.pressKey("ctrl+a");
    mRun.pressKey("BackSpace");
    mRun.click(scRestingPlace.x, scRestingPlace.y);
    mRun.pressKey("g");
    rest();
    EXPECT_TRUE(
        waitFor([&] { return darker(mRun.pixel(447, 350), scBackground); }, scShortWait))
        << "G works once the field is left";
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["pixelGrid"], true);
    // The saved settings show switches whose effect the canvas samples might miss; "allPoses" also
    // covers the ctrl+a typed in the field.
    for (const char* key : {"onionSkin", "flipHorizontal", "allPoses", "checkerboard"})
        EXPECT_EQ(settings[key], false) << key;
    EXPECT_EQ(settings["zoomLevel"], 4);
    EXPECT_EQ(settings["filterText"], "");
}

TEST_F(ProgramView, PlayAndPauseButtonsShowTheirStateAndTheKeysInTooltips)
{
    start("down", 4, {{"frameSpeed", 6}});
    const sf::Vector2i play = panelPoint("Play");
    const sf::Vector2i pause = panelPoint("Pause");
    // A corner of each button's image, where its icon leaves the background.
    const auto padding = [&](const sf::Image& shot, sf::Vector2i button)
    { return pixel(shot, button.x - 14, button.y + 14); };
    const sf::Image playing = mRun.capture();
    // The two looks must differ to begin with, or the swap tested below would hold without meaning
    // anything.
    EXPECT_FALSE(colorNear(padding(playing, play), padding(playing, pause), 10));

    mRun.click(pause.x, pause.y);
    rest();
    const sf::Image paused = mRun.capture();
    save("paused");
    EXPECT_TRUE(colorNear(padding(paused, pause), padding(playing, play), 10))
        << "the pause button now stands out as play did";
    EXPECT_TRUE(colorNear(padding(paused, play), padding(playing, pause), 10));

    // Hovering a widget with a key shows it in a tooltip beside the pointer.
    const sf::Vector2i grid = panelPoint("Pixel Grid");
    // A small area just right of and below the pointer, inside the place where the tooltip opens.
    // Its pixels are compared with the same area captured while the pointer rested over the
    // canvas, so any text or frame drawn there counts.
    const sf::IntRect tip(grid.x + 12, grid.y + 12, 40, 12);
    const auto tipArea = [&](const sf::Image& shot)
    {
        std::vector<sf::Color> area;
        for (int y = tip.top; y < tip.top + tip.height; ++y)
            for (int x = tip.left; x < tip.left + tip.width; ++x)
                area.push_back(pixel(shot, x, y));
        return area;
    };
    const std::vector<sf::Color> without = tipArea(mRun.capture());
    mRun.moveMouse(grid.x, grid.y);
    mRun.settle(3);
    save("tooltip");
    EXPECT_NE(tipArea(mRun.capture()), without);
}

// One export to try. `view` is merged into the settings and also tells whether transparent pixels
// are expected; `frames` and `loops` are what the decoded file must hold. `name` becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct ExportCase
{
    const char* name;
    const char* pose;
    json view;
    std::size_t frames;
    bool loops;
};

// googletest finds this by argument-dependent lookup and prints the name in its messages; it must
// stay in the namespace of ExportCase to be found.
void PrintTo(const ExportCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramViewExport : public ProgramView, public testing::WithParamInterface<ExportCase>
{
};

TEST_P(ProgramViewExport, TheGifHoldsTheCanvasFramesAndDelays)
{
    const ExportCase& c = GetParam();
    json changes = c.view;
    // Replaces the speed 0 start() would set, since the delays tested below come from the speed.
    changes["frameSpeed"] = 6;
    // The export's own scale, here the canvas's zoom, so that the frames
    // compare pixel for pixel.
    changes["exportScale"] = 4;
    start(c.pose, 4, changes);
    // Paused before exporting, so the canvas stands still and can later be stepped through frame
    // by frame.
    mRun.pressKey("space");
    const sf::Vector2i button = panelPoint("Export GIF");
    mRun.click(button.x, button.y);
    rest();
    const std::string file = std::string("exports/steps-") + c.pose + ".gif";
    ASSERT_TRUE(waitFor([&] { return mRun.exists(file); }, scShortWait));
    save(std::string("export-") + c.name);
    const auto gif = readGif(mRun.path(file).string());
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), c.frames);
    // GIF delays are whole hundredths of a second, and a frame at speed 6 lasts 16.67. The running
    // total is rounded, not each frame: 16.67, 33.33, 50 and 66.67 become 17, 33, 50 and 67, whose
    // differences are 17, 16, 17 and 17, so no error builds up.
    const std::vector<int> delays =
        c.frames == 4 ? std::vector<int>{17, 16, 17, 17} : std::vector<int>{17, 16};
    EXPECT_EQ(gif->delays, delays);
    EXPECT_EQ(gif->loopsForever, c.loops);
    const bool transparent = c.view.value("checkerboard", false);

    mRun.pressKey("Home");
    // Home put the canvas on frame 0, so the first round compares without a step and each later
    // one presses Right once, keeping the canvas and the file on the same frame.
    for (std::size_t f = 0; f < c.frames; ++f)
    {
        SCOPED_TRACE(f);
        if (f > 0)
            mRun.pressKey("Right");
        mRun.settle(2);
        const sf::Image shot = mRun.capture();
        const sf::Image& frame = gif->frames[f];
        ASSERT_EQ(frame.getSize(), sf::Vector2u(64, 64));
        int mismatches = 0;
        int clear = 0;
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x)
            {
                // The 64 x 64 cell begins at (448, 328) on the canvas: 32 pixels left of and above
                // its centre.
                const sf::Color canvas =
                    pixel(shot, 448 + static_cast<int>(x), 328 + static_cast<int>(y));
                const sf::Color stored = frame.getPixel(x, y);
                // A transparent pixel is right only if the case expects transparency and the
                // canvas shows a checker square there; an opaque one must match the canvas colour.
                // Without the checkerboard the background is stored as opaque pixels, so `clear`
                // must stay 0.
                if (stored.a == 0)
                {
                    ++clear;
                    const bool checker =
                        colorNear(canvas, scCheckerLight, 2) || colorNear(canvas, scCheckerDark, 2);
                    mismatches += transparent && checker ? 0 : 1;
                }
                else
                    mismatches += colorNear(stored, canvas, 2) ? 0 : 1;
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(clear > 0, transparent);
    }
    // Counts the folder's entries: the exported file must be the only one.
    EXPECT_EQ(std::distance(fs::directory_iterator(mRun.path("exports")), fs::directory_iterator()),
              1)
        << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ProgramViewExport,
    testing::Values(ExportCase{"looping_over_the_background", "down", json::object(), 4, true},
                    ExportCase{"once_mirrored_with_transparency",
                               "up",
                               {{"checkerboard", true}, {"flipHorizontal", true}},
                               2,
                               false}),
    [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramView, AnExportThatCannotBeWrittenLeavesNothingAndSaysWhy)
{
    start();
    fs::create_directories(mRun.path("locked"));
    // The folder can be listed and entered but takes no new files, so the export fails on writing
    // although the path exists.
    fs::permissions(mRun.path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const sf::Vector2i field = panelPoint("##Export Path");
    const sf::Vector2i button = panelPoint("Export GIF");
    const sf::IntRect messageLine(980, button.y + 14, 280, 14);
    // Counts bright pixels in the strip under the export button. It must hold none before the
    // first attempt, so that the count after a failure comes from the message.
    const auto inkIn = [&](const sf::Image& shot)
    {
        int ink = 0;
        for (int y = messageLine.top; y < messageLine.top + messageLine.height; ++y)
            for (int x = messageLine.left; x < messageLine.left + messageLine.width; ++x)
            {
                const sf::Color c = pixel(shot, x, y);
                ink += c.r + c.g + c.b > 250 ? 1 : 0;
            }
        return ink;
    };
    EXPECT_EQ(inkIn(mRun.capture()), 0) << "no message before an export";
    // Two different failures: a folder that does not exist, and one that refuses new files.
    for (const char* path : {"nowhere/walk.gif", "locked/walk.gif"})
    {
        SCOPED_TRACE(path);
        mRun.click(field.x, field.y);
        // Selecting the field's content first makes the typed path replace it instead of being
        // added to it.
        mRun.pressKey("ctrl+a");
        mRun.typeText(path);
        mRun.click(button.x, button.y);
        rest();
        mRun.settle(3);
        save(std::string("failed-") + (path[0] == 'n' ? "nowhere" : "locked"));
        EXPECT_GT(inkIn(mRun.capture()), 20) << "the panel says why";
    }
    // A failed export creates no missing folder, leaves no partial file and does not fall back on
    // the default folder.
    EXPECT_FALSE(mRun.exists("nowhere"));
    EXPECT_TRUE(fs::is_empty(mRun.path("locked")));
    EXPECT_FALSE(mRun.exists("exports"));
    // Writing is allowed again only after the folder was found empty; the same path that failed
    // must now succeed.
    fs::permissions(mRun.path("locked"), fs::perms::owner_all);

    // A typed path into a folder that exists is written there.
    mRun.click(field.x, field.y);
    mRun.pressKey("ctrl+a");
    mRun.typeText("locked/walk.gif");
    mRun.click(button.x, button.y);
    EXPECT_TRUE(waitFor([&] { return mRun.exists("locked/walk.gif"); }, scShortWait));
    // Being there is not enough: the file must also decode as a GIF.
    EXPECT_TRUE(readGif(mRun.path("locked/walk.gif").string()));
}

} // namespace
} // namespace quelvo::test::programViewTest
