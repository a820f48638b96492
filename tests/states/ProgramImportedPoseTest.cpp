// The looking tools on a pose read from a packer's description, in the real program: the onion
// skin, the all-poses view and the GIF export draw its rotated and trimmed frames as the canvas
// does, and none of them ends the run.
#include "support/CellSampling.hpp"
#include "support/GifReader.hpp"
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
namespace quelvo::test::programImportedPoseTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Color scBackground(128, 200, 196);

sf::Color colorOf(char letter)
{
    return cellColors().at(letter);
}

// 30 % of `over` on `under`, as the onion skin blends.
sf::Color faint(sf::Color over, sf::Color under)
{
    const auto mix = [](int a, int b) { return static_cast<sf::Uint8>((a * 30 + b * 70) / 100); };
    return sf::Color(mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b));
}

// The sheet: pose "step" of three 16 x 16 frames. Entry 0 is red. Entry 1 is green on its left
// half and yellow on its right, stored turned a quarter clockwise (green above yellow). Entry 2
// is trimmed: an 8 x 8 blue image in the bottom-right quarter of its frame. Pose "idle" is the
// red frame alone.
class ProgramImportedPose : public testing::Test
{
protected:
    void start(const json& changes)
    {
        sf::Image sheet;
        sheet.create(48, 16, sf::Color::Transparent);
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 16; ++x)
            {
                sheet.setPixel(x, y, colorOf('r'));
                sheet.setPixel(16 + x, y, colorOf(y < 8 ? 'g' : 'y'));
                if (x < 8 && y < 8)
                    sheet.setPixel(32 + x, y, colorOf('b'));
            }
        fs::create_directories(mRun.path("sheets"));
        if (!sheet.saveToFile(mRun.path("sheets/pack.png").string()))
            throw std::runtime_error("cannot write the sheet");
        mRun.writeFile("sheets/pack.json", R"({
          "frames": {
            "idle_1.png": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}},
            "step_1.png": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}},
            "step_2.png": {"frame": {"x": 16, "y": 0, "w": 16, "h": 16}, "rotated": true},
            "step_3.png": {"frame": {"x": 32, "y": 0, "w": 8, "h": 8}, "trimmed": true,
                           "spriteSourceSize": {"x": 8, "y": 8, "w": 8, "h": 8},
                           "sourceSize": {"w": 16, "h": 16}}
          },
          "meta": {"app": "https://www.codeandweb.com/texturepacker", "image": "pack.png",
                   "size": {"w": 48, "h": 16}}
        })");
        json settings = defaultSettings({{"filePath", "sheets"},
                                         {"selectedFileName", "pack.png"},
                                         {"selectedStyleName", "pack"},
                                         {"selectedPoseName", "step"},
                                         {"posesByStyle", {{{"style", "pack"}, {"pose", "step"}}}},
                                         {"zoomLevel", 4},
                                         {"frameSpeed", 0}});
        settings.merge_patch(changes);
        mRun.writeFile("json/config.json", settings.dump());
        mRun.start();
        if (!mRun.waitForWindow())
            throw std::runtime_error("no window: " + mRun.standardError());
        if (!mRun.waitForTitle("Murvane - pack.png", scWait))
            throw std::runtime_error("title is '" + mRun.title() + "'");
        mRun.moveMouse(700, 650);
        // Entry 0 at zoom 4: the whole frame spans (448, 328) to (512, 392).
        if (!waitFor([&] { return colorNear(at(456, 336), colorOf('r')); }, scWait))
            throw std::runtime_error("the pose never showed");
    }

    sf::Color at(int x, int y) const { return mRun.pixel(x, y); }

    ProgramRun mRun;
};

TEST_F(ProgramImportedPose, OnionSkinShowsTheNeighboursUprightAtTheirPlaces)
{
    start({{"onionSkin", true}});
    // Entry 2 (End): its image fills only the bottom-right quarter; the top half shows entry 1
    // (before it) and entry 0 (after it, the pose loops), faint, red drawn last.
    mRun.pressKey("End");
    ASSERT_TRUE(waitFor([&] { return colorNear(at(500, 380), colorOf('b')); }, scWait));
    mRun.settle(2);
    mRun.saveCapture(mRun.path("onion.png"));
    const sf::Image shot = mRun.capture();
    const sf::Color left = faint(colorOf('r'), faint(colorOf('g'), scBackground));
    const sf::Color right = faint(colorOf('r'), faint(colorOf('y'), scBackground));
    EXPECT_TRUE(colorNear(shot.getPixel(456, 340), left, 8)) << "green upright on the left";
    EXPECT_TRUE(colorNear(shot.getPixel(500, 340), right, 8)) << "yellow upright on the right";
    EXPECT_TRUE(colorNear(shot.getPixel(500, 380), colorOf('b'))) << "the frame itself";
    EXPECT_TRUE(colorNear(shot.getPixel(440, 340), scBackground, 2)) << "nothing outside";
    EXPECT_TRUE(mRun.running());
}

TEST_F(ProgramImportedPose, AllPosesShowEachPoseOnItsOwnClock)
{
    start(json::object());
    mRun.pressKey("a");
    mRun.moveMouse(700, 650);
    // Two 16-pixel poses at zoom 4 in a row, 12 pixels apart: "idle" from x 410, "step" from
    // x 486, both from y 318.
    ASSERT_TRUE(waitFor([&] { return colorNear(at(420, 328), colorOf('r')); }, scWait))
        << "the all-poses view shows the imported poses";
    EXPECT_TRUE(colorNear(at(496, 328), colorOf('r')));

    mRun.pressKey("Right");
    mRun.moveMouse(700, 650);
    ASSERT_TRUE(waitFor([&] { return colorNear(at(494, 350), colorOf('g')); }, scWait))
        << "entry 1, upright: green on the left";
    EXPECT_TRUE(colorNear(at(542, 350), colorOf('y')));
    EXPECT_TRUE(colorNear(at(420, 328), colorOf('r'))) << "\"idle\" has one frame";

    mRun.pressKey("Right");
    mRun.moveMouse(700, 650);
    ASSERT_TRUE(waitFor([&] { return colorNear(at(540, 372), colorOf('b')); }, scWait))
        << "entry 2, trimmed: the bottom-right quarter";
    mRun.saveCapture(mRun.path("all-poses.png"));
    EXPECT_TRUE(colorNear(at(494, 326), scBackground, 2));
    EXPECT_TRUE(mRun.running());
}

TEST_F(ProgramImportedPose, ExportGifWritesTheFramesUprightAtTheirPlaces)
{
    start({{"frameSpeed", 6}, {"exportScale", 4}});
    const sf::Vector2i button = panelPoint("Export GIF");
    mRun.click(button.x, button.y);
    mRun.moveMouse(700, 650);
    ASSERT_TRUE(waitFor([&] { return mRun.exists("exports/pack-step.gif"); }, scWait))
        << mRun.standardOutput();
    mRun.settle(2);
    EXPECT_TRUE(mRun.running()) << "the export ends no run";
    const auto gif = readGif(mRun.path("exports/pack-step.gif").string());
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 3u);
    EXPECT_EQ(gif->delays, (std::vector<int>{17, 16, 17}));
    EXPECT_TRUE(gif->loopsForever);
    for (const sf::Image& frame : gif->frames)
        ASSERT_EQ(frame.getSize(), sf::Vector2u(64, 64));
    EXPECT_EQ(gif->frames[0].getPixel(8, 8), colorOf('r'));
    EXPECT_EQ(gif->frames[1].getPixel(8, 40), colorOf('g')) << "upright: green on the left";
    EXPECT_EQ(gif->frames[1].getPixel(56, 40), colorOf('y'));
    EXPECT_EQ(gif->frames[2].getPixel(56, 56), colorOf('b')) << "trimmed: bottom-right quarter";
    EXPECT_EQ(gif->frames[2].getPixel(8, 8), scBackground);

    ASSERT_TRUE(mRun.requestClose());
    EXPECT_TRUE(mRun.waitForExit(Milliseconds(30000)).exitedWith(0)) << mRun.standardOutput();
}

} // namespace
} // namespace quelvo::test::programImportedPoseTest
