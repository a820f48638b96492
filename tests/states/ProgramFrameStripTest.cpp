// The layout editor's frame strip in the real program: a pose built, timed, turned and reordered
// through the strip, undone and redone, saved with Ctrl+S and played with its timing after a
// restart; rows below a changing row stay put; a sheet no style claims is named with its bad cut,
// and the button beside the line makes a style that cuts it right.
#include "support/CellSampling.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace quelvo::test
{
namespace
{

using nlohmann::json;

const Milliseconds scWait(10000);

// The editor scrolled to the panel's bottom (the panel's content is the same in every run here).
const sf::Vector2i scStripEntry0(1026, 224);
const sf::Vector2i scStripEntry1(1074, 224);
const sf::Vector2i scStripEntry2(1122, 224);
const sf::Vector2i scDurationField(1030, 306);
const sf::Vector2i scDurationSelected(1159, 306);
const sf::Vector2i scDurationAll(1210, 306);
const sf::Vector2i scDirectionCombo(1080, 358);

sf::Vector2i cellCentre(int cell)
{
    return {120 + 240 * cell, 360};
}

void clickAt(const ProgramRun& run, sf::Vector2i point)
{
    run.click(point.x, point.y);
}

void scrollPanelToBottom(const ProgramRun& run)
{
    run.scroll(1100, 500, -15);
    run.settle(3);
}

json savedPose(const ProgramRun& run)
{
    const json saved = json::parse(run.readFile("data/layouts.json").value_or("{}"));
    return saved.contains("Mine") ? saved["Mine"]["poses"]["p"] : json();
}

// Saves with Ctrl+S and waits until the file holds `pose` for Mine/p.
bool savesPose(const ProgramRun& run, const json& pose)
{
    run.pressKey("ctrl+s");
    return waitFor([&] { return savedPose(run) == pose; }, scWait);
}

// True when the panel's pixels from `top` down are the same in both pictures.
bool sameBelow(const sf::Image& before, const sf::Image& after, unsigned top)
{
    for (unsigned y = top; y < 700; ++y)
        for (unsigned x = 975; x < 1250; ++x)
            if (before.getPixel(x, y) != after.getPixel(x, y))
                return false;
    return true;
}

TEST(ProgramFrameStrip, APoseTimedAndTurnedInTheStripIsUndoneRedoneSavedAndPlaysAfterARestart)
{
    const char* const layouts = R"({
      "Keep": {"cols": 2, "rows": 1, "poses": {"a": {"frames": [1, 0], "loop": true}}},
      "Mine": {"cols": 4, "rows": 1, "poses": {"p": {"frames": [3], "loop": true}}}})";
    const json settings = defaultSettings({{"filePath", "sheets"},
                                           {"selectedStyleName", "Mine"},
                                           {"selectedPoseName", "p"},
                                           {"selectedFileName", "strip.png"}});
    ProgramRun run;
    writeCellStrip(run, "sheets/strip.png", "rgby");
    run.writeFile("data/layouts.json", layouts);
    run.writeFile("json/config.json", settings.dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - strip.png", scWait)) << run.title();

    run.pressKey("s");
    clickAt(run, panelPoint("Edit Layout"));
    run.moveMouse(480, 650);
    run.settle(3);
    // Red, green, blue after the yellow entry; then the yellow one removed with Delete.
    for (int cell : {0, 1, 2})
        clickAt(run, cellCentre(cell));
    run.settle(3);
    scrollPanelToBottom(run);
    run.saveCapture(run.path("strip.png"));
    const sf::Image strip = run.capture();
    EXPECT_EQ(cellLetter(strip.getPixel(scStripEntry0.x, scStripEntry0.y)), 'y');
    EXPECT_EQ(cellLetter(strip.getPixel(scStripEntry1.x, scStripEntry1.y)), 'r');
    EXPECT_EQ(cellLetter(strip.getPixel(scStripEntry2.x, scStripEntry2.y)), 'g');
    clickAt(run, scStripEntry0);
    run.pressKey("Delete");
    run.settle(3);
    ASSERT_TRUE(savesPose(run, json::parse(R"({"frames": [0, 1, 2], "loop": true})")))
        << savedPose(run);

    // All entries 100 ms: the Playback Speed row above comes alive, nothing below moves.
    clickAt(run, scDurationField);
    run.pressKey("ctrl+a");
    run.typeText("100\n");
    run.settle(3);
    const sf::Image beforeTimed = run.capture();
    clickAt(run, scDurationAll);
    run.settle(3);
    EXPECT_TRUE(sameBelow(beforeTimed, run.capture(), 345)) << "rows below the timing moved";
    // The green entry 500 ms, the pose reversed.
    clickAt(run, scStripEntry1);
    clickAt(run, scDurationField);
    run.pressKey("ctrl+a");
    run.typeText("500\n");
    clickAt(run, scDurationSelected);
    clickAt(run, scDirectionCombo);
    run.settle(2);
    clickAt(run, {scDirectionCombo.x, scDirectionCombo.y + scComboListOffset + scPanelRowHeight});
    run.settle(3);
    const json built = json::parse(R"({"frames": [0, 1, 2], "durations": [100, 500, 100],
                                       "direction": "reverse", "loop": true})");
    ASSERT_TRUE(savesPose(run, built)) << savedPose(run);

    // Blue dragged to the front.
    run.moveMouse(scStripEntry2.x, scStripEntry2.y);
    run.mouseDown();
    for (int x = scStripEntry2.x; x >= scStripEntry0.x; x -= 8)
    {
        run.moveMouse(x, scStripEntry0.y);
        run.settle(1);
    }
    run.mouseUp();
    run.settle(3);
    const json moved = json::parse(R"({"frames": [2, 0, 1], "durations": [100, 100, 500],
                                       "direction": "reverse", "loop": true})");
    ASSERT_TRUE(savesPose(run, moved)) << savedPose(run);

    // Undo and both redo keys.
    run.moveMouse(480, 650);
    run.pressKey("ctrl+z");
    EXPECT_TRUE(savesPose(run, built)) << savedPose(run);
    run.pressKey("ctrl+y");
    EXPECT_TRUE(savesPose(run, moved)) << savedPose(run);
    run.pressKey("ctrl+z");
    run.pressKey("ctrl+shift+z");
    EXPECT_TRUE(savesPose(run, moved)) << savedPose(run);
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();

    // Played again after a restart: reversed, green (500 ms) far longer than red or blue.
    ProgramRun again;
    writeCellStrip(again, "sheets/strip.png", "rgby");
    again.writeFile("data/layouts.json", run.readFile("data/layouts.json").value_or("{}"));
    again.writeFile("json/config.json", settings.dump());
    again.start();
    ASSERT_TRUE(again.waitForWindow()) << again.standardError();
    ASSERT_TRUE(again.waitForTitle("Murvane - strip.png", scWait)) << again.title();
    const auto shown = [&] { return cellLetter(again.capture().getPixel(480, 360)); };
    ASSERT_TRUE(waitFor([&] { return shown() == 'g'; }, scWait));
    const auto [order, counts] = sampleCells(shown, 2.5);
    // Reverse of blue, red, green: green, red, blue, green, ...
    EXPECT_NE(order.find("grbg"), std::string::npos) << order;
    EXPECT_GT(counts.at('g'), 2 * std::max(counts.count('r') ? counts.at('r') : 0,
                                           counts.count('b') ? counts.at('b') : 0))
        << order;
}

TEST(ProgramFrameStrip, ASheetNoStyleClaimsIsNamedAndTheButtonMakesAStyleThatCutsIt)
{
    ProgramRun run;
    writeCellStrip(run, "sheets/hero.png", "rgbyrg");
    run.writeFile(
        "data/layouts.json",
        R"({"Wide": {"cols": 5, "rows": 1, "poses": {"a": {"frames": [0], "loop": true}}}})");
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyleName", "Wide"},
                                                       {"selectedPoseName", "a"},
                                                       {"selectedFileName", "hero.png"}})
                                          .dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - hero.png", scWait)) << run.title();
    scrollPanelToBottom(run);
    const auto amberPixels = [&]
    {
        const sf::Image image = run.capture();
        int count = 0;
        for (unsigned y = 560; y < 680; ++y)
            for (unsigned x = 975; x < 1250; ++x)
                count += colorNear(image.getPixel(x, y), sf::Color(255, 184, 64), 50) ? 1 : 0;
        return count;
    };
    run.saveCapture(run.path("unclaimed.png"));
    EXPECT_GT(amberPixels(), 100) << "the line names the sheet and the style's bad cut";

    clickAt(run, {1055, 691}); // New Style for This Sheet
    run.settle(3);
    run.pressKey("Return"); // the name proposed: the sheet's
    run.settle(3);
    run.pressKey("ctrl+s");
    ASSERT_TRUE(waitFor(
        [&]
        { return json::parse(run.readFile("data/layouts.json").value_or("{}")).contains("hero"); },
        scWait));
    EXPECT_EQ(json::parse(run.readFile("data/layouts.json").value_or("{}"))["hero"],
              json::parse(R"({"cols": 6, "rows": 1, "poses": {}, "sheets": "hero"})"));
    run.saveCapture(run.path("claimed.png"));
    EXPECT_EQ(amberPixels(), 0) << "the new style claims the sheet";
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
}

} // namespace
} // namespace quelvo::test
