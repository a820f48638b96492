// The layout editor in the real program: a pose built by clicking cells of the Sheet view plays
// as it is built, is saved (keeping what the editor did not touch), and plays again after a
// restart; unsaved edits hold the window open.
#include "framework/JsonText.hpp"
#include "support/CellSampling.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programLayoutEditorTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const Milliseconds scWait(10000);
const sf::Vector2i scCanvasCentre(480, 360);

const char* const scLayouts = R"({
  "Keep": {"cols": 2, "rows": 1, "note": "not the editor's", "poses": {
    "a": {"frames": [1, 0], "loop": true, "mine": [1, 2]}}},
  "Other": {"cols": 4, "rows": 1, "poses": {"b": {"frames": [3], "loop": false}}}
})";

/// Four 16 x 16 cells in a row: red, green, blue, yellow. At the fitting zoom (15) the Sheet view
/// shows them 240 pixels wide across the canvas, from y 240 to 480.
void writeTree(const ProgramRun& run)
{
    writeCellStrip(run, "sheets/strip.png", "rgby");
    run.writeFile("data/layouts.json", scLayouts);
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyleName", "Keep"},
                                                       {"selectedPoseName", "a"},
                                                       {"selectedFileName", "strip.png"}})
                                          .dump());
}

sf::Vector2i cellCentre(int cell)
{
    return {120 + 240 * cell, 360};
}

/// 'r', 'g', 'b' or 'y' for the cell colour at `point`, '?' for anything else.
char cellAt(const ProgramRun& run, sf::Vector2i point)
{
    return cellLetter(run.pixel(point.x, point.y));
}

char shownCell(const ProgramRun& run)
{
    return cellAt(run, scCanvasCentre);
}

/// The cells the canvas shows over `seconds`, one letter per change.
std::string sample(const ProgramRun& run, double seconds)
{
    return sampleCells([&] { return shownCell(run); }, seconds).first;
}

// A place in the open Edit Layout part: `x`, and `dy` below its header.
sf::Vector2i belowEditLayout(int x, int dy)
{
    return {x, panelPoint("Edit Layout").y + dy};
}

void clickAt(const ProgramRun& run, sf::Vector2i point)
{
    run.click(point.x, point.y);
}

TEST(ProgramLayoutEditor, APoseBuiltByClickingCellsIsSavedAndPlaysAfterARestart)
{
    ProgramRun run;
    writeTree(run);
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - strip.png", scWait)) << run.title();

    // The Sheet view (key S), the editor, a new style and a new pose.
    run.pressKey("s");
    clickAt(run, panelPoint("Edit Layout"));
    clickAt(run, belowEditLayout(1033, 23)); // New Style
    run.typeText("Mine\n");
    run.settle(3);
    // New Pose, below the new style's grid (the note that the style has no poses yet stands
    // beside Play and Pause: nothing below moves).
    clickAt(run, belowEditLayout(1033, 175));
    run.typeText("blink\n");
    run.settle(3);
    run.saveCapture(run.path("named.png"));

    // Cells 2, 0, 2 clicked: outlined and numbered in the Sheet view.
    for (int cell : {2, 0, 2})
        clickAt(run, cellCentre(cell));
    run.settle(3);
    const sf::Image built = run.capture();
    run.saveCapture(run.path("built.png"));
    // The outlines run along the cells' top edges (y 240).
    const sf::Color outline(255, 215, 0);
    EXPECT_TRUE(colorNear(built.getPixel(600, 240), outline, 40)) << "cell 2 outlined";
    EXPECT_TRUE(colorNear(built.getPixel(120, 240), outline, 40)) << "cell 0 outlined";
    EXPECT_FALSE(colorNear(built.getPixel(360, 240), outline, 40)) << "cell 1 is not in the pose";
    EXPECT_FALSE(colorNear(built.getPixel(840, 240), outline, 40)) << "nor cell 3";

    // The box at the top right plays the pose as it is built: blue, red, blue.
    const auto boxed = [&] { return cellAt(run, {850, 110}); };
    ASSERT_TRUE(waitFor([&] { return boxed() == 'b' || boxed() == 'r'; }, scWait)) << boxed();
    std::string inBox;
    const Clock::time_point watching = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - watching).count() < 1.5)
        if (const char cell = boxed(); inBox.empty() || inBox.back() != cell)
            inBox += cell;
    EXPECT_EQ(inBox.find_first_not_of("br"), std::string::npos) << inBox;
    EXPECT_NE(inBox.find("brb"), std::string::npos) << inBox;

    // So does the canvas without the Sheet view.
    run.pressKey("s");
    ASSERT_TRUE(waitFor([&] { return shownCell(run) == 'b' || shownCell(run) == 'r'; }, scWait));
    const std::string preview = sample(run, 1.5);
    EXPECT_EQ(preview.find_first_not_of("br"), std::string::npos) << preview;
    EXPECT_NE(preview.find("brb"), std::string::npos) << preview;

    run.pressKey("ctrl+s"); // Save
    ASSERT_TRUE(waitFor(
        [&]
        {
            const json saved = json::parse(run.readFile("data/layouts.json").value_or("{}"));
            return saved.contains("Mine");
        },
        scWait));
    const json saved = json::parse(run.readFile("data/layouts.json").value_or("null"));
    json expected = json::parse(scLayouts);
    expected["Mine"] =
        json::parse(R"({"cols": 4, "rows": 1, "poses": {"blink": {"frames": [2, 0, 2],
                                                                  "loop": true}}})");
    EXPECT_EQ(saved, expected) << "unknown members and untouched styles are kept";
    // The settings' layout, but lists of numbers on one line each, as written by hand.
    EXPECT_EQ(run.readFile("data/layouts.json"),
              jsonText(saved, JsonArrays::NumbersOnOneLine) + "\n");
    EXPECT_NE(run.readFile("data/layouts.json")->find(R"("frames": [2, 0, 2])"), std::string::npos);

    // A frame added and not saved: closing the window asks first.
    run.pressKey("s");
    clickAt(run, cellCentre(3));
    run.settle(3);
    ASSERT_TRUE(run.requestClose());
    run.settle(5);
    run.saveCapture(run.path("asking.png"));
    EXPECT_TRUE(run.running()) << "unsaved edits are asked about";
    clickAt(run, {611, 381}); // Discard
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    EXPECT_EQ(json::parse(run.readFile("data/layouts.json").value_or("null")), expected);

    // A restart on the saved file plays the pose.
    ProgramRun again;
    writeTree(again);
    again.writeFile("data/layouts.json", saved.dump(2));
    again.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                         {"selectedStyleName", "Mine"},
                                                         {"selectedPoseName", "blink"},
                                                         {"selectedFileName", "strip.png"}})
                                            .dump());
    again.start();
    ASSERT_TRUE(again.waitForWindow()) << again.standardError();
    ASSERT_TRUE(again.waitForTitle("Murvane - strip.png", scWait)) << again.title();
    ASSERT_TRUE(
        waitFor([&] { return shownCell(again) == 'b' || shownCell(again) == 'r'; }, scWait));
    const std::string replay = sample(again, 1.5);
    EXPECT_EQ(replay.find_first_not_of("br"), std::string::npos) << replay;
    EXPECT_NE(replay.find("brb"), std::string::npos) << replay;
}

TEST(ProgramLayoutEditor, AFileChangedUnderUnsavedEditsAsksWhichToKeep)
{
    ProgramRun run;
    writeTree(run);
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - strip.png", scWait)) << run.title();
    clickAt(run, panelPoint("Edit Layout"));
    clickAt(run, belowEditLayout(1033, 23)); // New Style
    run.typeText("Mine\n");
    run.settle(3);

    // Another program adds a style to the file meanwhile; the question comes up over the
    // canvas, which shows the new style's nothing until then.
    const sf::Vector2i questionTitle(600, 331);
    const sf::Color canvas = run.pixel(questionTitle.x, questionTitle.y);
    json newer = json::parse(scLayouts);
    newer["Added"] = json::parse(R"({"cols": 1, "rows": 1, "poses": {}})");
    run.writeFile("data/layouts.json", newer.dump(2));
    ASSERT_TRUE(waitFor(
        [&] { return run.pixel(questionTitle.x, questionTitle.y) != canvas; }, scWait))
        << "the question shows";
    run.settle(3);
    run.saveCapture(run.path("conflict.png"));
    clickAt(run, {510, 381}); // Keep My Changes
    run.pressKey("ctrl+s");   // Save
    ASSERT_TRUE(waitFor(
        [&]
        { return json::parse(run.readFile("data/layouts.json").value_or("{}")).contains("Mine"); },
        scWait));
    json expected = newer;
    expected["Mine"] = json::parse(R"({"cols": 4, "rows": 1, "poses": {}})");
    EXPECT_EQ(json::parse(run.readFile("data/layouts.json").value_or("null")), expected)
        << "the file's new style and the edit both kept";
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
}

TEST(ProgramLayoutEditor, AnInvalidNameIsRefusedWithAReason)
{
    ProgramRun run;
    writeTree(run);
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - strip.png", scWait)) << run.title();
    clickAt(run, panelPoint("Edit Layout"));
    clickAt(run, belowEditLayout(1033, 23)); // New Style
    run.typeText("Other\n");
    run.settle(3);
    run.saveCapture(run.path("refused.png"));
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    EXPECT_EQ(json::parse(run.readFile("data/layouts.json").value_or("null")),
              json::parse(scLayouts))
        << "nothing was added, nothing saved";
    const json settings = json::parse(run.readFile("json/config.json").value_or("null"));
    EXPECT_EQ(settings["selectedStyleName"], "Keep");
}

} // namespace
} // namespace quelvo::test::programLayoutEditorTest
