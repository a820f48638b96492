// The editor's frame strip in the real program, driven by X input: a pose built from cells clicked
// in the Sheet view, edited in the strip (undo and redo by keys and buttons, Delete), timed for all
// its entries and for the selected one, played backwards, saved with Ctrl+S; after a restart it
// plays in that order and with that timing.
#include "support/CellSampling.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programFrameStripTest
{
namespace
{

using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Vector2i scCanvasCentre(480, 360);

// The open editor with a pose of a few entries, the panel scrolled to its end and two notches
// back up (measured on captures of the program; everything under the editor is the same in
// every run of this test).
sf::Vector2i editorPoint(const std::string& label)
{
    static const std::map<std::string, sf::Vector2i> places = {
        {"strip:first", {1027, 251}}, // the first entry's thumbnail; the next ones 48 px apart
        {"Duration", {1030, 334}},    // the milliseconds field
        {"Selected", {1159, 334}},    // the selected entries last that long
        {"All", {1210, 334}},         // every entry lasts that long
        {"Direction", {1090, 386}},   // its combo
        {"Undo", {1018, 618}},        {"Redo", {1066, 618}},
    };
    return places.at(label);
}

constexpr int scStripPitch = 48;

sf::Vector2i entryPoint(int entry)
{
    const sf::Vector2i first = editorPoint("strip:first");
    return {first.x + scStripPitch * entry, first.y};
}

/// Four 16 x 16 cells in a row: red, green, blue, yellow. At the fitting zoom the Sheet view shows
/// them 240 pixels wide across the canvas.
sf::Vector2i cellCentre(int cell)
{
    return {120 + 240 * cell, 360};
}

void writeTree(const ProgramRun& run, const std::string& style, const std::string& pose)
{
    writeCellStrip(run, "sheets/strip.png", "rgby");
    run.writeFile(
        "data/layouts.json",
        R"({"Keep": {"cols": 2, "rows": 1, "poses": {"a": {"frames": [1, 0], "loop": true}}}})");
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyleName", style},
                                                       {"selectedPoseName", pose},
                                                       {"selectedFileName", "strip.png"},
                                                       {"playbackSpeed", 100}})
                                          .dump());
}

void clickAt(const ProgramRun& run, sf::Vector2i point)
{
    run.click(point.x, point.y);
}

/// Replaces the content of the text field at `point` and leaves it with Return.
void typeInto(const ProgramRun& run, sf::Vector2i point, const std::string& text)
{
    clickAt(run, point);
    run.pressKey("ctrl+a");
    run.typeText(text + "\n");
}

/// The cells the strip shows, one letter per entry ('r', 'g', 'b', 'y'), up to the first place
/// that shows none.
std::string stripCells(const ProgramRun& run)
{
    const sf::Image image = run.capture();
    std::string cells;
    for (int entry = 0; entry < 5; ++entry)
    {
        const sf::Vector2i at = entryPoint(entry);
        const char cell = cellLetter(image.getPixel(at.x, at.y));
        if (cell == '?')
            break;
        cells += cell;
    }
    return cells;
}

/// Waits until the strip shows `cells`; on timeout the failure names what it shows.
::testing::AssertionResult stripShows(const ProgramRun& run, const std::string& cells)
{
    if (waitFor([&] { return stripCells(run) == cells; }, scWait))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the strip shows \"" << stripCells(run) << "\", not \"" << cells << "\"";
}

json savedPose(const ProgramRun& run)
{
    const json layouts = json::parse(run.readFile("data/layouts.json").value_or("{}"));
    const json::json_pointer at("/Mine/poses/walk");
    return layouts.contains(at) ? layouts.at(at) : json();
}

TEST(ProgramFrameStrip, APoseEditedInTheStripIsSavedAndPlaysWithItsTimingAfterARestart)
{
    ProgramRun run;
    writeTree(run, "Keep", "a");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - strip.png", scWait)) << run.title();

    // The Sheet view, the editor, a new style and in it a new pose (the note that the style has
    // no poses yet stands beside Play and Pause: nothing below moves).
    run.pressKey("s");
    const int editLayoutY = panelPoint("Edit Layout").y;
    clickAt(run, panelPoint("Edit Layout"));
    clickAt(run, {1033, editLayoutY + 23}); // New Style
    run.typeText("Mine\n");
    run.settle(3);
    clickAt(run, {1033, editLayoutY + 175}); // New Pose
    run.typeText("walk\n");
    run.settle(3);
    for (int cell : {0, 1, 2})
        clickAt(run, cellCentre(cell));
    // To the panel's end, then two notches back up: the strip and its rows above the Pivot and
    // Box tools, Undo and Redo below them.
    run.scroll(1100, 500, -15);
    run.scroll(1100, 500, 2);
    run.settle(3);
    run.saveCapture(run.path("built.png"));
    ASSERT_TRUE(stripShows(run, "rgb")) << "the clicked cells in order";

    // A fourth cell, taken back and forth by keys and by buttons.
    clickAt(run, cellCentre(3));
    EXPECT_TRUE(stripShows(run, "rgby"));
    run.pressKey("ctrl+z");
    EXPECT_TRUE(stripShows(run, "rgb")) << "Ctrl+Z";
    run.pressKey("ctrl+shift+z");
    EXPECT_TRUE(stripShows(run, "rgby")) << "Ctrl+Shift+Z";
    clickAt(run, editorPoint("Undo"));
    EXPECT_TRUE(stripShows(run, "rgb")) << "the Undo button";
    run.pressKey("ctrl+y");
    EXPECT_TRUE(stripShows(run, "rgby")) << "Ctrl+Y";
    clickAt(run, editorPoint("Undo"));
    clickAt(run, editorPoint("Redo"));
    EXPECT_TRUE(stripShows(run, "rgby")) << "the Redo button";
    // Picked in the strip and removed with Delete.
    clickAt(run, entryPoint(3));
    run.pressKey("Delete");
    ASSERT_TRUE(stripShows(run, "rgb")) << "Delete";

    // Every entry 200 ms, saved: one duration for the pose.
    clickAt(run, entryPoint(0));
    typeInto(run, editorPoint("Duration"), "200");
    clickAt(run, editorPoint("All"));
    run.pressKey("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return savedPose(run).contains("duration"); }, scWait))
        << savedPose(run);
    EXPECT_EQ(savedPose(run),
              json::parse(R"({"frames": [0, 1, 2], "loop": true, "duration": 200})"));

    // The blue entry alone 600 ms, the pose played backwards.
    clickAt(run, entryPoint(2));
    typeInto(run, editorPoint("Duration"), "600");
    clickAt(run, editorPoint("Selected"));
    const sf::Vector2i direction = editorPoint("Direction");
    clickAt(run, direction);
    clickAt(run, {direction.x, direction.y + scComboListOffset + 1 * scPanelRowHeight}); // Reverse
    run.saveCapture(run.path("timed.png"));
    run.pressKey("ctrl+s");
    ASSERT_TRUE(waitFor([&] { return savedPose(run).contains("direction"); }, scWait))
        << savedPose(run);
    const json saved = savedPose(run);
    EXPECT_EQ(saved, json::parse(R"({"frames": [0, 1, 2], "loop": true,
                                     "durations": [200, 200, 600], "direction": "reverse"})"));
    const std::string file = run.readFile("data/layouts.json").value_or("");
    EXPECT_NE(file.find(R"("durations": [200, 200, 600])"), std::string::npos) << file;
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << "saved: nothing to ask";

    // Started again on the saved file: blue, green, red, blue, ..., blue three times as long.
    ProgramRun again;
    writeTree(again, "Mine", "walk");
    again.writeFile("data/layouts.json", file);
    again.start();
    ASSERT_TRUE(again.waitForWindow()) << again.standardError();
    ASSERT_TRUE(again.waitForTitle("Murvane - strip.png", scWait)) << again.title();
    const auto shown = [&]
    { return cellLetter(again.pixel(scCanvasCentre.x, scCanvasCentre.y)); };
    ASSERT_TRUE(waitFor([&] { return shown() != '?'; }, scWait));
    const auto [order, counts] = sampleCells(shown, 4.0);
    again.saveCapture(again.path("replay.png"));
    EXPECT_EQ(order.find_first_not_of("rgb"), std::string::npos) << order;
    EXPECT_NE(order.find("bgrbgr"), std::string::npos) << "played backwards: " << order;
    EXPECT_EQ(order.find("rgb"), std::string::npos) << "never forwards: " << order;
    const int red = counts.count('r') ? counts.at('r') : 0;
    const int green = counts.count('g') ? counts.at('g') : 0;
    const int blue = counts.count('b') ? counts.at('b') : 0;
    EXPECT_GT(red, 0) << order;
    EXPECT_GT(green, 0) << order;
    EXPECT_GT(blue, 2 * red) << "red " << red << ", blue " << blue << ": " << order;
    EXPECT_GT(blue, 2 * green) << "green " << green << ", blue " << blue << ": " << order;
}

} // namespace
} // namespace quelvo::test::programFrameStripTest
