// Pivots and boxes in the real program: the Boxes view (key B) outlines a pose's boxes and
// crosses its pivot over the frame at the canvas's zoom, and Align to Pivot (the panel's box)
// holds a character that drifts inside its cells on one spot. Both are stored.
#include "animator/view/FrameMarks.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programFrameMarksTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Color scBackground(128, 200, 196);
const sf::Color scCharacter(200, 40, 40);
// The panel's "Align to Pivot" box.
const sf::Vector2i scAlignToPivot = panelPoint("Align");

// Three 16 x 16 cells; in each, a 4 x 4 character standing at y 8, drifting 3 pixels right a
// frame (x 2, 5, 8). Its pivot is its feet's middle; its box "hit" covers it.
class ProgramFrameMarks : public testing::Test
{
protected:
    void start()
    {
        sf::Image sheet;
        sheet.create(48, 16, sf::Color::Transparent);
        for (unsigned cell = 0; cell < 3; ++cell)
            for (unsigned y = 8; y < 12; ++y)
                for (unsigned x = 0; x < 4; ++x)
                    sheet.setPixel(cell * 16 + 2 + cell * 3 + x, y, scCharacter);
        fs::create_directories(mRun.path("sheets"));
        if (!sheet.saveToFile(mRun.path("sheets/drift.png").string()))
            throw std::runtime_error("cannot write the sheet");
        mRun.writeFile("data/layouts.json", R"({"Drift": {"cols": 3, "rows": 1,
            "sheets": "drift", "poses": {"walk": {"frames": [0, 1, 2], "loop": true,
            "pivots": [[4, 12], [7, 12], [10, 12]],
            "boxes": {"hit": [[2, 8, 4, 4], [5, 8, 4, 4], [8, 8, 4, 4]]}}}}})");
        const json settings = defaultSettings({{"filePath", "sheets"},
                                               {"selectedFileName", "drift.png"},
                                               {"selectedStyleName", "Drift"},
                                               {"selectedPoseName", "walk"},
                                               {"zoomLevel", 4},
                                               {"frameSpeed", 0}});
        mRun.writeFile("json/config.json", settings.dump());
        mRun.start();
        if (!mRun.waitForWindow())
            throw std::runtime_error("no window: " + mRun.standardError());
        if (!mRun.waitForTitle("Murvane - drift.png", scWait))
            throw std::runtime_error("title is '" + mRun.title() + "'");
        mRun.moveMouse(700, 650);
    }

    sf::Color at(int x, int y) const { return mRun.pixel(x, y); }

    // Whether the canvas shows `color` at (x, y) before the wait ends.
    bool shows(int x, int y, sf::Color color)
    {
        return waitFor([&] { return colorNear(at(x, y), color, 2); }, scWait);
    }

    ProgramRun mRun;
};

} // namespace

TEST_F(ProgramFrameMarks, BoxesAndAlignToPivotDrawOverTheFrameAndAreStored)
{
    start();
    // At zoom 4 the whole frame spans (448, 328) to (512, 392): frame 0's character covers
    // x 456..471, y 360..375.
    ASSERT_TRUE(shows(460, 364, scCharacter)) << "the pose never showed";
    mRun.pressKey("Right");
    // Frame 1: the character drifted 12 canvas pixels right.
    EXPECT_TRUE(shows(472, 364, scCharacter));
    EXPECT_TRUE(colorNear(at(460, 364), scBackground, 2));
    mRun.saveCapture(mRun.path("drifting.png"));

    mRun.click(scAlignToPivot.x, scAlignToPivot.y);
    mRun.moveMouse(700, 650);
    // Aligned: frame 1 drawn 12 pixels left, its character where frame 0's stands.
    EXPECT_TRUE(shows(460, 364, scCharacter));
    EXPECT_TRUE(colorNear(at(478, 364), scBackground, 2));
    mRun.saveCapture(mRun.path("aligned.png"));

    mRun.pressKey("b");
    const sf::Color hit = boxColor("hit");
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame % 3);
        // The box's one-pixel outline on the character's edge, the pivot's
        // cross below its feet; inside, the character.
        EXPECT_TRUE(shows(456, 368, hit));
        EXPECT_TRUE(colorNear(at(471, 368), hit, 2));
        EXPECT_TRUE(colorNear(at(464, 360), hit, 2));
        EXPECT_TRUE(colorNear(at(464, 376), sf::Color::White, 2));
        EXPECT_TRUE(colorNear(at(460, 376), sf::Color::White, 2));
        EXPECT_TRUE(colorNear(at(464, 380), sf::Color::White, 2));
        EXPECT_TRUE(colorNear(at(462, 366), scCharacter, 2));
        mRun.saveCapture(mRun.path("boxes-" + std::to_string(frame % 3) + ".png"));
        mRun.pressKey("Right");
        mRun.settle(2);
    }

    ASSERT_TRUE(mRun.requestClose());
    EXPECT_TRUE(mRun.waitForExit(Milliseconds(30000)).exitedWith(0)) << mRun.standardOutput();
    const std::optional<std::string> text = mRun.readFile("json/config.json");
    ASSERT_TRUE(text);
    const json stored = json::parse(*text);
    EXPECT_EQ(stored["boxes"], true);
    EXPECT_EQ(stored["alignToPivot"], true);
}

} // namespace quelvo::test::programFrameMarksTest
