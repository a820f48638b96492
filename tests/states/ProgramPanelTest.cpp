// The control panel of the built program, driven with real X input the way a user drives it, and
// judged where the user looks: the canvas, the window title, the popups and the settings file
// that the next start reads.
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programPanelTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

struct Point
{
    int x;
    int y;
};

Point place(const std::string& label)
{
    const sf::Vector2i at = quelvo::test::panelPoint(label);
    return {at.x, at.y};
}

const Point scZoomLowEnd = place("Zoom Level:low");
const Point scZoomHighEnd = place("Zoom Level:high");
const Point scRedField = place("Background:red");
const Point scGreenField = place("Background:green");
const Point scBlueField = place("Background:blue");
const Point scColorSwatch = place("Background:swatch");
const int scStyleComboY = place("Sheet Style").y;
const int scPoseComboY = place("Pose").y;
const Point scPlay = place("Play");
const Point scPause = place("Pause");
const Point scFrameLowEnd = place("##Display Frame:low");
const Point scFrameHighEnd = place("##Display Frame:high");
const sf::IntRect scFrameSliderInside(1076, place("##Display Frame:low").y - 8, 188, 16);
const Point scSpeedField = place("Frame Speed");
const Point scSpeedDown = place("Frame Speed:-");
const Point scSpeedUp = place("Frame Speed:+");
const Point scPathField = place("Files Path");
const Point scSearch = place("Search Files");
const Point scFilterField = place("Filter##Files Filter");
const sf::IntRect scFilterInside(980, place("Filter##Files Filter").y - 8, 190, 16);
const int scListX = place("##Files List:first").x;
const int scFirstRowY = place("##Files List:first").y;
const int scRowHeight = quelvo::test::scPanelRowHeight;
const int scComboListOffset = quelvo::test::scComboListOffset;
// A far corner of the list box row, where no name's text reaches.
const int scRowSampleX = 1165;

const Point scCanvasCentre{480, 360};
const sf::IntRect scCanvas(0, 0, 960, 720);
// Over the canvas, away from every widget: the pointer waits here so no hover colour shows.
const Point scRestingPlace{700, 650};
// The modal popups are centred on the window; this row lies in their body under the Ok button.
const Point scModalBody{640, 395};
const int scModalOkY = 381;
const int scModalOkFromLeft = 20;

const Milliseconds scShortWait(5000);

// The block sheet: a 4 x 3 grid of 16-pixel cells, each one solid colour, so the colour at the
// canvas centre tells which cell is shown. None is near the default background.
constexpr unsigned scCellSize = 16;
constexpr unsigned scGridCols = 4;
constexpr unsigned scGridRows = 3;
const sf::Color scCellColors[scGridCols * scGridRows] = {
    {220, 30, 30},  {30, 200, 30},  {30, 30, 220}, {230, 230, 30}, {220, 30, 220}, {30, 220, 220},
    {240, 140, 20}, {120, 20, 200}, {20, 100, 20}, {110, 20, 20},  {20, 20, 110},  {250, 250, 250}};

// Two styles on that grid. In the combos' byte order: Blocks (four, once, single) and Reverse
// (back, two).
const char* const scBlockLayouts = R"({
  "Reverse": { "cols": 4, "rows": 3, "poses": {
    "two": { "frames": [9, 10], "loop": false },
    "back": { "frames": [11, 10, 9], "loop": true } } },
  "Blocks": { "cols": 4, "rows": 3, "poses": {
    "single": { "frames": [8], "loop": true },
    "once": { "frames": [4, 5, 6, 7], "loop": false },
    "four": { "frames": [0, 1, 2, 3], "loop": true } } }
})";
enum BlockStyle
{
    Blocks = 0,
    Reverse = 1
};
enum BlocksPose
{
    Four = 0,
    Once = 1,
    Single = 2
};
enum ReversePose
{
    Back = 0,
    Two = 1
};

/// The cell whose colour is at the canvas centre and a little around it, or -1 (background,
/// or no single cell).
/// `origin` is where `shot` lies in the window: a capture of part of it reads quicker.
int cellShown(const sf::Image& shot, sf::Vector2i origin = {0, 0})
{
    for (int cell = 0; cell < static_cast<int>(std::size(scCellColors)); ++cell)
    {
        bool all = true;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {-6, -6}, {6, 6}, {-6, 6}, {6, -6}})
            all = all &&
                  colorNear(shot.getPixel(static_cast<unsigned>(scCanvasCentre.x + dx - origin.x),
                                          static_cast<unsigned>(scCanvasCentre.y + dy - origin.y)),
                            scCellColors[cell], 12);
        if (all)
            return cell;
    }
    return -1;
}

/// Half the width of whatever is drawn at the canvas centre in one colour: from the centre to
/// its right edge.
int halfWidthAtCentre(const sf::Image& shot)
{
    const sf::Color inside = shot.getPixel(scCanvasCentre.x, scCanvasCentre.y);
    int x = scCanvasCentre.x;
    while (x < scCanvas.width && colorNear(shot.getPixel(static_cast<unsigned>(x),
                                                         static_cast<unsigned>(scCanvasCentre.y)),
                                           inside, 4))
        ++x;
    return x - scCanvasCentre.x;
}

/// The horizontal extent (left, right) of a modal popup's body, when one is shown.
std::optional<std::pair<int, int>> modalExtent(const sf::Image& shot)
{
    const sf::Color body = shot.getPixel(scModalBody.x, scModalBody.y);
    // The canvas around it is light, dimmed or not; a popup's body is dark.
    if (body.r + body.g + body.b > 200)
        return std::nullopt;
    const auto same = [&](int x)
    { return colorNear(shot.getPixel(static_cast<unsigned>(x), scModalBody.y), body, 6); };
    int left = scModalBody.x;
    while (left > 0 && same(left - 1))
        --left;
    int right = scModalBody.x;
    while (right + 1 < scCanvas.width && same(right + 1))
        ++right;
    return std::pair{left, right};
}

class ProgramPanel : public testing::Test
{
protected:
    /// Writes the settings (merged over skipping the logos), starts the program and waits for
    /// the title that says the animator is up with `expectedTitle`.
    void start(const json& settings = json::object(), const std::string& expectedTitle = "Murvane")
    {
        json config = {{"skipLogos", true}};
        if (settings.is_object())
            config.update(settings);
        mRun.writeFile("json/config.json", config.dump());
        mRun.start();
        if (!mRun.waitForWindow())
            throw std::runtime_error("no window: " + mRun.standardOutput() + mRun.standardError());
        if (!mRun.waitForTitle(expectedTitle))
            throw std::runtime_error("title is '" + mRun.title() + "', not '" + expectedTitle +
                                     "'");
        mRun.settle(3);
    }

    /// Lays the block sheet and its layouts into the tree as "sheets/blocks.png", to be opened
    /// at start with Blocks and pose `pose` at `frameSpeed` frames per second.
    json blockSettings(int pose, int frameSpeed)
    {
        writeBlockSheet("sheets/blocks.png");
        mRun.writeFile("data/layouts.json", scBlockLayouts);
        return {{"filePath", "sheets"},
                {"selectedFile", 0},
                {"selectedStyle", Blocks},
                {"selectedPose", pose},
                {"frameSpeed", frameSpeed}};
    }

    void writeBlockSheet(const fs::path& relative) const
    {
        sf::Image image;
        image.create(scGridCols * scCellSize, scGridRows * scCellSize);
        for (unsigned y = 0; y < image.getSize().y; ++y)
            for (unsigned x = 0; x < image.getSize().x; ++x)
                image.setPixel(x, y, scCellColors[(y / scCellSize) * scGridCols + x / scCellSize]);
        fs::create_directories(mRun.path(relative).parent_path());
        if (!image.saveToFile(mRun.path(relative).string()))
            throw std::runtime_error("cannot write " + relative.string());
    }

    int shownCell() const
    {
        const sf::Vector2i corner(scCanvasCentre.x - 6, scCanvasCentre.y - 6);
        return cellShown(mRun.capture(sf::IntRect(corner.x, corner.y, 13, 13)), corner);
    }

    bool waitForCell(int cell) const
    {
        return waitFor([&] { return shownCell() == cell; }, scShortWait, Milliseconds(10));
    }

    /// The cells shown over about `span`, one capture after another.
    std::set<int> cellsOver(Milliseconds span) const
    {
        std::set<int> seen;
        const auto end = std::chrono::steady_clock::now() + span;
        do
            seen.insert(shownCell());
        while (std::chrono::steady_clock::now() < end);
        return seen;
    }

    void click(Point at) const { mRun.click(at.x, at.y); }

    void ctrlClick(Point at) const
    {
        mRun.keyDown("Control_L");
        mRun.click(at.x, at.y);
        mRun.keyUp("Control_L");
    }

    void rest() const { mRun.moveMouse(scRestingPlace.x, scRestingPlace.y); }

    /// Opens the combo on the line `comboY` and picks its item `item`.
    void pick(int comboY, int item) const
    {
        mRun.click(scListX, comboY);
        mRun.click(scListX, comboY + scComboListOffset + item * scRowHeight);
    }

    /// Replaces the content of a text field and leaves it with Return.
    void typeInto(Point field, const std::string& text) const
    {
        click(field);
        mRun.pressKey("ctrl+a");
        mRun.typeText(text + "\n");
    }

    /// Types into a slider or drag field through its text mode (ctrl+click).
    void typeIntoSlider(Point slider, const std::string& text) const
    {
        ctrlClick(slider);
        mRun.pressKey("ctrl+a");
        mRun.typeText(text + "\n");
    }

    void clickRow(int row) const { mRun.click(scListX, scFirstRowY + row * scRowHeight); }

    /// Clicks the row whose file `path` is removed just before the click lands. The program
    /// follows its folder and drops a removed name from the list a moment later; so it is
    /// stopped from before the removal until the button's release is queued, which it then
    /// handles in its first step, before it can have seen the folder change.
    void clickRowRemoving(int row, const std::string& path)
    {
        mRun.moveMouse(scListX, scFirstRowY + row * scRowHeight);
        mRun.mouseDown();
        mRun.kill(SIGSTOP);
        mRun.removePath(path);
        mRun.sendMouseUp();
        mRun.kill(SIGCONT);
        mRun.settle();
    }

    /// Proves the list holds exactly `names`, in order: a click on each row opens it (the title
    /// names it), a click under the last one opens nothing.
    void expectListed(const std::vector<std::string>& names) const
    {
        for (std::size_t row = 0; row < names.size(); ++row)
        {
            clickRow(static_cast<int>(row));
            EXPECT_TRUE(mRun.waitForTitle("Murvane - " + names[row], scShortWait))
                << "row " << row << ": " << mRun.title();
        }
        const std::string before = mRun.title();
        clickRow(static_cast<int>(names.size()));
        mRun.settle(3);
        EXPECT_EQ(mRun.title(), before) << "a row past the expected " << names.size();
    }

    std::optional<std::pair<int, int>> shownModal() const { return modalExtent(mRun.capture()); }

    /// Waits for a modal popup and returns its extent; nothing when none shows.
    std::optional<std::pair<int, int>> waitForModal() const
    {
        std::optional<std::pair<int, int>> extent;
        waitFor([&] { return (extent = shownModal()).has_value(); }, scShortWait);
        return extent;
    }

    /// Presses the Ok button of the modal popup that `extent` describes.
    void pressOk(std::pair<int, int> extent) const
    {
        mRun.click(extent.first + scModalOkFromLeft, scModalOkY);
    }

    /// Closes the window like a window manager, expects a clean exit and reads the settings.
    json closeAndReadSettings()
    {
        if (!mRun.requestClose())
            throw std::runtime_error("no window to close");
        const ExitStatus status = mRun.waitForExit();
        EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << status.signal << '\n'
                                          << mRun.standardOutput() << mRun.standardError();
        const std::optional<std::string> text = mRun.readFile("json/config.json");
        if (!text)
            throw std::runtime_error("no settings file after closing");
        return json::parse(*text);
    }

    ProgramRun mRun;
};

// --- style and pose ------------------------------------------------------------------------------

TEST_F(ProgramPanel, PickingAStyleOrAPoseRestartsAtFrameZero)
{
    // Speed 0: nothing advances by itself, so every change on the canvas comes from the panel.
    start(blockSettings(Four, 0), "Murvane - blocks.png");
    ASSERT_TRUE(waitForCell(0)) << shownCell();

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int cell;
    };
    const Step steps[] = {
        {"frame slider to the last frame", [&] { click(scFrameHighEnd); }, 3},
        {"pick pose once", [&] { pick(scPoseComboY, Once); }, 4},
        {"frame slider to the last frame", [&] { click(scFrameHighEnd); }, 7},
        {"pick the current pose once again", [&] { pick(scPoseComboY, Once); }, 4},
        {"pick pose single", [&] { pick(scPoseComboY, Single); }, 8},
        {"pick style Reverse: its first pose, back", [&] { pick(scStyleComboY, Reverse); }, 11},
        {"pick pose two", [&] { pick(scPoseComboY, Two); }, 9},
        {"frame slider to the last frame", [&] { click(scFrameHighEnd); }, 10},
        {"pick the current style again: back to pose back", [&] { pick(scStyleComboY, Reverse); },
         11},
        {"frame slider to the last frame of back, not of two", [&] { click(scFrameHighEnd); }, 9},
        {"pick style Blocks: pose four", [&] { pick(scStyleComboY, Blocks); }, 0},
        {"frame slider to the last frame of four", [&] { click(scFrameHighEnd); }, 3},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(waitForCell(step.cell)) << shownCell();
    }
}

// --- play, pause, frame slider, speed ------------------------------------------------------------

TEST_F(ProgramPanel, PauseFreezesTheCanvasAndPlayResumes)
{
    start(blockSettings(Four, 6), "Murvane - blocks.png");
    ASSERT_GE(cellsOver(Milliseconds(700)).size(), 2u) << "the pose does not play";

    click(scPause);
    rest();
    const sf::Image paused = mRun.capture();
    const int cell = cellShown(paused);
    EXPECT_GE(cell, 0);
    EXPECT_LE(cell, 3);
    // Four frame intervals and more: a playing pose would have moved on.
    for (int i = 0; i < 4; ++i)
    {
        mRun.settle(12);
        EXPECT_TRUE(sameRegion(mRun.capture(), paused, scCanvas)) << "capture " << i;
    }

    click(scPlay);
    EXPECT_TRUE(waitFor([&] { return shownCell() != cell; }, scShortWait, Milliseconds(10)));
}

// Play on the last frame: a non-looping pose restarts from frame 0, a looping one resumes and
// its next frame step wraps to frame 0. The pose is paused, set to its last frame with the
// slider and the speed dropped to 0, so the play press alone decides what shows; then speed 1
// shows the next frame step.
struct LastFramePlay
{
    const char* name;
    int pose;
    int lastCell;
    int afterPlay;
    int afterNextStep;
};

void PrintTo(const LastFramePlay& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramPanelLastFrame : public ProgramPanel, public testing::WithParamInterface<LastFramePlay>
{
};

TEST_P(ProgramPanelLastFrame, PlayDecidesByTheLoopFlag)
{
    const LastFramePlay& c = GetParam();
    start(blockSettings(c.pose, 2), "Murvane - blocks.png");
    click(scPause);
    typeInto(scSpeedField, "0");
    click(scFrameHighEnd);
    ASSERT_TRUE(waitForCell(c.lastCell)) << shownCell();

    click(scPlay);
    rest();
    EXPECT_TRUE(waitForCell(c.afterPlay)) << shownCell();
    EXPECT_EQ(cellsOver(Milliseconds(400)), std::set<int>{c.afterPlay});

    click(scSpeedUp);
    EXPECT_TRUE(waitForCell(c.afterNextStep)) << shownCell();
}

INSTANTIATE_TEST_SUITE_P(Poses, ProgramPanelLastFrame,
                         testing::Values(LastFramePlay{"Looping", Four, 3, 3, 0},
                                         LastFramePlay{"NonLooping", Once, 7, 4, 5}),
                         [](const testing::TestParamInfo<LastFramePlay>& info)
                         { return info.param.name; });

TEST_F(ProgramPanel, NonLoopingPoseThatStoppedOnItsLastFrameRestartsOnPlay)
{
    start(blockSettings(Once, 3), "Murvane - blocks.png");
    ASSERT_TRUE(waitForCell(7)) << shownCell();
    // It stopped there by itself.
    EXPECT_EQ(cellsOver(Milliseconds(800)), std::set<int>{7});

    click(scPlay);
    EXPECT_TRUE(waitForCell(4)) << shownCell();
    EXPECT_TRUE(waitForCell(5)) << shownCell();
}

// The slider runs over the pose's frames and no further, whether clicked at its ends or given a
// number through its text mode.
struct SliderCase
{
    const char* name;
    int pose;
    int firstCell;
    int lastCell;
};

void PrintTo(const SliderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramPanelFrameSlider : public ProgramPanel, public testing::WithParamInterface<SliderCase>
{
};

TEST_P(ProgramPanelFrameSlider, SpansTheFramesOfThePose)
{
    const SliderCase& c = GetParam();
    start(blockSettings(c.pose, 0), "Murvane - blocks.png");

    click(scFrameHighEnd);
    EXPECT_TRUE(waitForCell(c.lastCell)) << shownCell();
    rest();
    const sf::Image atLast = mRun.capture();

    click(scFrameLowEnd);
    EXPECT_TRUE(waitForCell(c.firstCell)) << shownCell();
    rest();
    const sf::Image atFirst = mRun.capture();

    typeIntoSlider(scFrameLowEnd, "99");
    rest();
    EXPECT_TRUE(waitForCell(c.lastCell)) << shownCell();
    EXPECT_TRUE(sameRegion(mRun.capture(), atLast, scFrameSliderInside))
        << "the slider does not show the last frame";

    typeIntoSlider(scFrameLowEnd, "-5");
    rest();
    EXPECT_TRUE(waitForCell(c.firstCell)) << shownCell();
    EXPECT_TRUE(sameRegion(mRun.capture(), atFirst, scFrameSliderInside))
        << "the slider does not show frame 0";

    EXPECT_TRUE(mRun.running());
}

INSTANTIATE_TEST_SUITE_P(Poses, ProgramPanelFrameSlider,
                         testing::Values(SliderCase{"FourFrames", Four, 0, 3},
                                         SliderCase{"OneFrame", Single, 8, 8}),
                         [](const testing::TestParamInfo<SliderCase>& info)
                         { return info.param.name; });

TEST_F(ProgramPanel, FrameSpeedTakesEffectAtTheNextFrameStep)
{
    start(blockSettings(Four, 6), "Murvane - blocks.png");
    ASSERT_GE(cellsOver(Milliseconds(700)).size(), 2u) << "the pose does not play";

    typeInto(scSpeedField, "0");
    rest();
    const sf::Image stopped = mRun.capture();
    for (int i = 0; i < 4; ++i)
    {
        mRun.settle(12);
        EXPECT_TRUE(sameRegion(mRun.capture(), stopped, scCanvas)) << "capture " << i;
    }

    typeInto(scSpeedField, "60");
    rest();
    EXPECT_GE(cellsOver(Milliseconds(500)).size(), 2u) << "speed 60 does not play";

    // The buttons step by 1, with ctrl by 100: 60 + 1 + 100 + 100 - 1 - 100.
    click(scSpeedUp);
    ctrlClick(scSpeedUp);
    ctrlClick(scSpeedUp);
    click(scSpeedDown);
    ctrlClick(scSpeedDown);
    EXPECT_EQ(closeAndReadSettings().value("frameSpeed", -1), 160);
}

// --- view ----------------------------------------------------------------------------------------

TEST_F(ProgramPanel, ZoomSliderAndBackgroundEditorChangeTheCanvas)
{
    start(blockSettings(Four, 0), "Murvane - blocks.png");
    ASSERT_TRUE(waitForCell(0));
    // A 16-pixel cell, magnified by the zoom level.
    EXPECT_EQ(halfWidthAtCentre(mRun.capture()), 8 * 4);

    struct ZoomStep
    {
        const char* what;
        std::function<void()> act;
        int zoom;
    };
    const ZoomStep steps[] = {
        {"low end", [&] { click(scZoomLowEnd); }, 1},
        // 16-pixel cells fill the canvas's height at 45: the slider's range grows to it.
        {"high end", [&] { click(scZoomHighEnd); }, 45},
        {"typed 0", [&] { typeIntoSlider(scZoomLowEnd, "0"); }, 1},
        {"typed 2", [&] { typeIntoSlider(scZoomLowEnd, "2"); }, 2},
        {"typed 99", [&] { typeIntoSlider(scZoomLowEnd, "99"); }, 45},
    };
    for (const ZoomStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        rest();
        EXPECT_TRUE(waitFor([&] { return halfWidthAtCentre(mRun.capture()) == 8 * step.zoom; },
                            scShortWait))
            << halfWidthAtCentre(mRun.capture());
        EXPECT_EQ(shownCell(), 0);
    }

    const sf::Color before = mRun.pixel(20, 20);
    EXPECT_TRUE(colorNear(before, sf::Color(128, 200, 196), 2));
    typeIntoSlider(scRedField, "10");
    typeIntoSlider(scGreenField, "20");
    typeIntoSlider(scBlueField, "30");
    rest();
    EXPECT_TRUE(waitFor([&] { return mRun.pixel(20, 20) == sf::Color(10, 20, 30); }, scShortWait))
        << int(mRun.pixel(20, 20).r);
    EXPECT_EQ(shownCell(), 0);

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings.value("zoomLevel", -1), 45);
    EXPECT_EQ(settings.value("background", json()), json({{"r", 10}, {"g", 20}, {"b", 30}}));
}

// --- files ---------------------------------------------------------------------------------------

struct SearchCase
{
    const char* name;
    const char* path;
    std::vector<std::string> listed;
    bool invalid;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramPanelSearch : public ProgramPanel, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(ProgramPanelSearch, ListsWhatThePathHolds)
{
    const SearchCase& c = GetParam();
    start({}, "Murvane - character_adventurer.png");

    typeInto(scPathField, c.path);
    click(scSearch);
    if (c.invalid)
    {
        const std::optional<std::pair<int, int>> modal = waitForModal();
        ASSERT_TRUE(modal) << "no popup";
        pressOk(*modal);
        rest();
        EXPECT_TRUE(waitFor([&] { return !shownModal(); }, scShortWait)) << "the popup stays";
    }
    else
    {
        mRun.settle(5);
        EXPECT_FALSE(shownModal());
    }
    expectListed(c.listed);
    EXPECT_FALSE(shownModal());
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramPanelSearch,
                         testing::Values(SearchCase{"Folder",
                                                    "textures/examples",
                                                    {"character_adventurer.png",
                                                     "character_knight.png", "effects_fire.png",
                                                     "effects_magic.png"},
                                                    false},
                                         SearchCase{"ZipArchive",
                                                    "textures/examples.zip",
                                                    {"character_knight.png", "effects_magic.png"},
                                                    false},
                                         SearchCase{"Missing", "textures/nowhere", {}, true}),
                         [](const testing::TestParamInfo<SearchCase>& info)
                         { return info.param.name; });

TEST_F(ProgramPanel, FileThatCannotBeReadGivesAPopupOneThatDoesNotDecodeDoesNot)
{
    json settings = blockSettings(Four, 0);
    mRun.writeFile("sheets/broken.png", "not an image");
    writeBlockSheet("sheets/gone.png");
    start(settings, "Murvane - blocks.png");
    ASSERT_TRUE(waitForCell(0));

    // Opens, does not decode: the title follows, the old image stays, nothing pops up.
    clickRow(1);
    EXPECT_TRUE(mRun.waitForTitle("Murvane - broken.png", scShortWait)) << mRun.title();
    rest();
    mRun.settle(10);
    EXPECT_FALSE(shownModal());
    EXPECT_EQ(shownCell(), 0);

    // Listed, then removed before the click: it cannot be opened any more.
    clickRowRemoving(2, "sheets/gone.png");
    const std::optional<std::pair<int, int>> modal = waitForModal();
    ASSERT_TRUE(modal) << "no popup";
    pressOk(*modal);
    rest();
    EXPECT_TRUE(waitFor([&] { return !shownModal(); }, scShortWait)) << "the popup stays";

    clickRow(0);
    EXPECT_TRUE(mRun.waitForTitle("Murvane - blocks.png", scShortWait)) << mRun.title();
    EXPECT_TRUE(waitForCell(0));
}

// Byte order: upper case first.
const std::vector<std::string> scFilterNames = {"Hero_Walk.png", "bat_RUN.bmp", "hero_idle.png",
                                                "slime_walk.jpg", "tree.png"};

struct FilterCase
{
    const char* name;
    const char* text;
    std::vector<std::string> listed;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class ProgramPanelFilter : public ProgramPanel, public testing::WithParamInterface<FilterCase>
{
protected:
    void startOnFilterNames(const json& settings = json::object())
    {
        for (const std::string& name : scFilterNames)
            mRun.writeFile("sheets/" + name, "x");
        json config = {{"filePath", "sheets"}};
        config.update(settings);
        start(config, "Murvane - " + scFilterNames.front());
    }
};

TEST_P(ProgramPanelFilter, ListsThePassingNames)
{
    const FilterCase& c = GetParam();
    startOnFilterNames();
    typeInto(scFilterField, c.text);
    expectListed(c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProgramPanelFilter,
    testing::Values(
        FilterCase{"Empty", "", scFilterNames},
        FilterCase{"Walk", "walk", {"Hero_Walk.png", "slime_walk.jpg"}},
        FilterCase{"UpperCaseWithSpaces", "  WALK ", {"Hero_Walk.png", "slime_walk.jpg"}},
        FilterCase{"NotWalk", "-walk", {"bat_RUN.bmp", "hero_idle.png", "tree.png"}},
        FilterCase{"WalkOrRun", "walk,run", {"Hero_Walk.png", "bat_RUN.bmp", "slime_walk.jpg"}},
        FilterCase{"PngFirst", "png,-walk", {"Hero_Walk.png", "hero_idle.png", "tree.png"}},
        FilterCase{"NotWalkFirst", "-walk,png", {"hero_idle.png", "tree.png"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

TEST_F(ProgramPanel, FilterIsShownAgainAndFindsTheSheetAtTheNextStart)
{
    for (const std::string& name : scFilterNames)
        mRun.writeFile("sheets/" + name, "x");
    start({{"filePath", "sheets"}}, "Murvane - Hero_Walk.png");
    typeInto(scFilterField, "walk");
    clickRow(1);
    ASSERT_TRUE(mRun.waitForTitle("Murvane - slime_walk.jpg", scShortWait)) << mRun.title();
    rest();
    const sf::Image typed = mRun.capture();
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings.value("filterText", ""), "walk");
    EXPECT_EQ(settings.value("selectedFile", -1), 1);

    // Unfiltered, position 1 would be bat_RUN.bmp.
    ProgramOptions again;
    again.assets = mRun.root();
    again.skipUserFiles = false;
    ProgramRun next(again);
    next.start();
    ASSERT_TRUE(next.waitForWindow()) << next.standardOutput();
    EXPECT_TRUE(next.waitForTitle("Murvane - slime_walk.jpg", scShortWait)) << next.title();
    next.settle(3);
    EXPECT_TRUE(sameRegion(next.capture(), typed, scFilterInside))
        << "the filter field does not show the stored text";
    next.click(scListX, scFirstRowY + 2 * scRowHeight);
    next.settle(3);
    EXPECT_EQ(next.title(), "Murvane - slime_walk.jpg") << "a third name passes the filter";
}

TEST_F(ProgramPanel, SearchingAnotherFolderKeepsThePositionAndOpensNothing)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        writeBlockSheet(fs::path("sheets") / name);
    for (const char* name : {"w.png", "x.png", "y.png", "z.png"})
        mRun.writeFile(fs::path("more") / name, "x");
    // Listed: a.png, b.png, blocks.png, c.png.
    start(blockSettings(Four, 0), "Murvane - a.png");
    clickRow(3);
    ASSERT_TRUE(mRun.waitForTitle("Murvane - c.png", scShortWait)) << mRun.title();
    rest();
    const sf::Image before = mRun.capture();
    const sf::Color marked = before.getPixel(scRowSampleX, scFirstRowY + 3 * scRowHeight);
    const sf::Color unmarked = before.getPixel(scRowSampleX, scFirstRowY);
    ASSERT_NE(marked, unmarked);

    typeInto(scPathField, "more");
    click(scSearch);
    rest();
    mRun.settle(10);
    const sf::Image after = mRun.capture();
    EXPECT_EQ(mRun.title(), "Murvane - c.png");
    EXPECT_TRUE(sameRegion(after, before, scCanvas));
    EXPECT_EQ(after.getPixel(scRowSampleX, scFirstRowY + 3 * scRowHeight), marked);
    for (int row : {0, 1, 2})
        EXPECT_EQ(after.getPixel(scRowSampleX, scFirstRowY + row * scRowHeight), unmarked)
            << "row " << row;

    clickRow(3);
    EXPECT_TRUE(mRun.waitForTitle("Murvane - z.png", scShortWait)) << mRun.title();
}

// --- the whole panel -----------------------------------------------------------------------------

TEST_F(ProgramPanel, EveryWidgetAndBothPopupsLeaveTheProgramRunning)
{
    start({}, "Murvane - character_adventurer.png");

    pick(scStyleComboY, 1);
    pick(scPoseComboY, 1);
    pick(scStyleComboY, 0);
    click(scColorSwatch);
    mRun.settle(3);
    click(scRestingPlace);
    typeIntoSlider(scZoomLowEnd, "3");
    typeIntoSlider(scRedField, "40");
    typeIntoSlider(scFrameLowEnd, "2");
    click(scPause);
    click(scPlay);
    click(scSpeedUp);
    click(scSpeedDown);
    typeInto(scFilterField, "png");

    clickRowRemoving(2, "textures/examples/effects_fire.png");
    const std::optional<std::pair<int, int>> fileOpen = waitForModal();
    ASSERT_TRUE(fileOpen) << "no Could not open file popup";
    pressOk(*fileOpen);
    rest();
    EXPECT_TRUE(waitFor([&] { return !shownModal(); }, scShortWait));

    typeInto(scPathField, "nowhere");
    click(scSearch);
    const std::optional<std::pair<int, int>> invalidPath = waitForModal();
    ASSERT_TRUE(invalidPath) << "no Invalid Path popup";
    pressOk(*invalidPath);
    rest();
    EXPECT_TRUE(waitFor([&] { return !shownModal(); }, scShortWait));

    // "Could not open file!" is the longer text.
    EXPECT_LT(invalidPath->second - invalidPath->first, fileOpen->second - fileOpen->first);
    EXPECT_TRUE(mRun.running());
    closeAndReadSettings();
    EXPECT_EQ(mRun.standardOutput().find("EXCEPTION"), std::string::npos) << mRun.standardOutput();
}

// --- the README's picture ------------------------------------------------------------------------

// The first start as a new user sees it, caught on a mid-stride frame of the walking character.
// Saved where MURVANE_SCREENSHOT_OUT says (`make screenshot`), else only into the run's own
// temporary folder.
TEST(ProgramScreenshot, FirstStartShowsTheWalkingCharacter)
{
    ProgramRun run;
    run.writeFile("json/config.json", R"({"skipLogos": true})");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardOutput();
    ASSERT_TRUE(run.waitForTitle("Murvane - character_adventurer.png")) << run.title();

    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile(
        (defaultAssets() / "textures/examples/character_adventurer.png").string()));
    // walk_down plays cells 0 to 3 of the 8 x 5 grid; cell 2 has the legs apart. At zoom 4 its
    // 32-pixel cell covers the canvas from (416, 296).
    const unsigned cellSide = sheet.getSize().x / 8;
    const auto showsStride = [&](const sf::Image& shot)
    {
        for (unsigned y = 0; y < cellSide; ++y)
            for (unsigned x = 0; x < cellSide; ++x)
            {
                const sf::Color pixel = sheet.getPixel(2 * cellSide + x, y);
                if (pixel.a == 255 &&
                    !colorNear(shot.getPixel(416 + 4 * x + 2, 296 + 4 * y + 2), pixel, 6))
                    return false;
            }
        return true;
    };
    std::optional<sf::Image> shot;
    ASSERT_TRUE(waitFor(
        [&]
        {
            sf::Image candidate = run.capture();
            if (!showsStride(candidate))
                return false;
            shot = candidate;
            return true;
        },
        Milliseconds(10000), Milliseconds(10)))
        << "the walking character never shows its stride";

    const char* const out = std::getenv("MURVANE_SCREENSHOT_OUT");
    const fs::path file =
        out != nullptr && *out != '\0' ? fs::path(out) : run.path("screenshot.png");
    if (!file.parent_path().empty())
        fs::create_directories(file.parent_path());
    ASSERT_TRUE(shot->saveToFile(file.string())) << file;
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0));
}

} // namespace
} // namespace quelvo::test::programPanelTest
