// A sheet no style claims, cut badly by the selected style, in the real program: the panel names
// it in a warning line, and the button beside the line makes a style that cuts it evenly and
// claims it (saved with Ctrl+S).
#include "support/CellSampling.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programUnclaimedSheetTest
{
namespace
{

using nlohmann::json;

const Milliseconds scWait(10000);

void clickAt(const ProgramRun& run, sf::Vector2i point)
{
    run.click(point.x, point.y);
}

void scrollPanelToBottom(const ProgramRun& run)
{
    run.scroll(1100, 500, -15);
    run.settle(3);
}

TEST(ProgramUnclaimedSheet, ASheetNoStyleClaimsIsNamedAndTheButtonMakesAStyleThatCutsIt)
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
    // The guessed grid divides the sheet, and the style claims sheets named like it.
    const json hero = json::parse(run.readFile("data/layouts.json").value_or("{}"))["hero"];
    ASSERT_TRUE(hero["cols"].is_number_integer() && hero["rows"].is_number_integer()) << hero;
    EXPECT_EQ(96 % hero["cols"].get<int>(), 0) << hero;
    EXPECT_EQ(16 % hero["rows"].get<int>(), 0) << hero;
    EXPECT_EQ(hero["sheets"], "hero");
    EXPECT_EQ(hero["poses"], json::object());
    run.saveCapture(run.path("claimed.png"));
    EXPECT_EQ(amberPixels(), 0) << "the new style claims the sheet";
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
}

} // namespace
} // namespace quelvo::test::programUnclaimedSheetTest
