// The layout editor's Pivot and Box tools in the real program: a click on the canvas sets a
// pivot and a drag draws a named box, at the frame pixels under the pointer whatever the pan;
// the box's edit undoes with the others, and the saved layout file and the Boxes view hold both
// at the exact pixels.
#include "animator/view/FrameMarks.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programMarkToolsTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Color scCharacter(200, 40, 40);

// The tools' rows in the open editor once the panel is scrolled six wheel clicks down (a style
// with one pose of two entries: the strip and its timing rows above them).
const sf::Vector2i scPivotTool(1093, 353);
const sf::Vector2i scBoxTool(1158, 353);
const sf::Vector2i scAllEntries(1105, 379);
const sf::Vector2i scBoxName(1060, 405);

void drag(const ProgramRun& run, sf::Vector2i from, sf::Vector2i to, int button = 1)
{
    run.moveMouse(from.x, from.y);
    run.mouseDown(button);
    // Through a point between, as a hand moves.
    run.moveMouse((from.x + to.x) / 2, (from.y + to.y) / 2);
    run.moveMouse(to.x, to.y);
    run.mouseUp(button);
}

} // namespace

TEST(ProgramMarkTools, APivotClickedAndABoxDraggedAreSavedAtTheirPixels)
{
    ProgramRun run;
    // Two 16 x 16 cells, a 4 x 4 character in each.
    sf::Image sheet;
    sheet.create(32, 16, sf::Color::Transparent);
    for (unsigned cell = 0; cell < 2; ++cell)
        for (unsigned y = 8; y < 12; ++y)
            for (unsigned x = 0; x < 4; ++x)
                sheet.setPixel(cell * 16 + 2 + x, y, scCharacter);
    fs::create_directories(run.path("sheets"));
    ASSERT_TRUE(sheet.saveToFile(run.path("sheets/pair.png").string()));
    run.writeFile("data/layouts.json", R"({"Pair": {"cols": 2, "rows": 1, "sheets": "pair",
        "poses": {"stand": {"frames": [0, 1], "loop": true}}}})");
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedFileName", "pair.png"},
                                                       {"selectedStyleName", "Pair"},
                                                       {"selectedPoseName", "stand"},
                                                       {"zoomLevel", 4},
                                                       {"frameSpeed", 0}})
                                          .dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - pair.png", scWait)) << run.title();

    // Panned 40 window pixels (10 sheet pixels) right: the frame spans x 488..551, y 328..391.
    drag(run, {480, 600}, {520, 600}, 2);
    ASSERT_TRUE(waitFor([&] { return colorNear(run.pixel(500, 364), scCharacter, 2); },
                        scWait))
        << "the pan did not move the frame";

    const sf::Vector2i header = panelPoint("Edit Layout");
    run.click(header.x, header.y);
    run.scroll(1100, 500, -6);
    run.saveCapture(run.path("tools.png"));
    run.click(scPivotTool.x, scPivotTool.y);
    // Frame pixel (3, 9).
    run.click(500, 364);
    run.click(scBoxTool.x, scBoxTool.y);
    run.click(scBoxName.x, scBoxName.y);
    run.typeText("hand\n");
    // From frame pixel (5, 3) to (8, 5) of this entry.
    drag(run, {508, 340}, {523, 351});
    // A second drag of the same name on every entry, then taken back.
    run.click(scAllEntries.x, scAllEntries.y);
    drag(run, {492, 332}, {499, 339});
    run.settle(3);
    run.saveCapture(run.path("second-box.png"));
    run.pressKey("ctrl+z");
    run.pressKey("ctrl+s");
    const json expected = json::parse(R"({"frames": [0, 1], "loop": true,
        "pivots": [[3, 9], [3, 9]], "boxes": {"hand": [[5, 3, 4, 3], null]}})");
    ASSERT_TRUE(waitFor(
        [&]
        {
            const json saved = json::parse(run.readFile("data/layouts.json").value_or("{}"));
            return saved.value("/Pair/poses/stand/boxes"_json_pointer, json()) != json();
        },
        scWait))
        << run.readFile("data/layouts.json").value_or("");
    const json saved = json::parse(run.readFile("data/layouts.json").value_or("null"));
    EXPECT_EQ(saved["Pair"]["poses"]["stand"], expected) << saved.dump();
    EXPECT_EQ(saved["Pair"]["sheets"], "pair") << "the rest of the style is kept";

    // The Boxes view: the box's outline at its pixels, the pivot's cross at its pixel's corner;
    // the box taken back is not drawn.
    run.pressKey("b");
    const sf::Color hand = boxColor("hand");
    const auto shows = [&](int x, int y, sf::Color color)
    { return colorNear(run.pixel(x, y), color, 2); };
    EXPECT_TRUE(waitFor([&] { return shows(508, 345, hand); }, scWait));
    run.saveCapture(run.path("boxes.png"));
    const sf::Image entry0 = run.capture();
    EXPECT_TRUE(colorNear(entry0.getPixel(523, 345), hand, 2)) << "right edge";
    EXPECT_TRUE(colorNear(entry0.getPixel(515, 340), hand, 2)) << "top edge";
    EXPECT_TRUE(colorNear(entry0.getPixel(515, 351), hand, 2)) << "bottom edge";
    EXPECT_FALSE(colorNear(entry0.getPixel(515, 352), hand, 2)) << "below it";
    EXPECT_FALSE(colorNear(entry0.getPixel(492, 334), hand, 2)) << "the undone box";
    EXPECT_TRUE(colorNear(entry0.getPixel(500, 364), sf::Color::White, 2)) << "pivot";
    EXPECT_TRUE(colorNear(entry0.getPixel(496, 364), sf::Color::White, 2)) << "pivot's arm";

    // Entry 1 has the pivot, not the box.
    run.pressKey("Right");
    EXPECT_TRUE(waitFor([&] { return !shows(508, 345, hand); }, scWait));
    run.saveCapture(run.path("entry1.png"));
    EXPECT_TRUE(colorNear(run.pixel(500, 364), sf::Color::White, 2));

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
}

} // namespace quelvo::test::programMarkToolsTest
