// Sheets that bring their own description, in the real program: an Aseprite-format sheet beside
// its JSON appears as a style of its own, selected when the sheet opens, playing each tag's
// frames for their own durations, and following its JSON when it changes.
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
namespace quelvo::test::programSheetImportTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Vector2i scCanvasCentre(480, 360);
const sf::Color scBackground(128, 200, 196);

/// Four 16 x 16 frames in a row: red, green, blue, yellow.
void writeSheet(const ProgramRun& run, const fs::path& relative)
{
    writeCellStrip(run, relative, "rgby");
}

/// Aseprite's "array" layout: two tags, "idle" (red 300 ms, green `greenMs`) and "walk" (blue,
/// yellow, 150 ms each, reversed).
std::string asepriteJson(int greenMs)
{
    json frames = json::array();
    const int durations[] = {300, greenMs, 150, 150};
    for (int i = 0; i < 4; ++i)
        frames.push_back({{"filename", "hero " + std::to_string(i) + ".aseprite"},
                          {"frame", {{"x", 16 * i}, {"y", 0}, {"w", 16}, {"h", 16}}},
                          {"rotated", false},
                          {"trimmed", false},
                          {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", 16}, {"h", 16}}},
                          {"sourceSize", {{"w", 16}, {"h", 16}}},
                          {"duration", durations[i]}});
    const json meta = {{"app", "http://www.aseprite.org/"},
                       {"image", "hero.png"},
                       {"size", {{"w", 64}, {"h", 16}}},
                       {"frameTags",
                        {{{"name", "idle"}, {"from", 0}, {"to", 1}, {"direction", "forward"}},
                         {{"name", "walk"}, {"from", 2}, {"to", 3}, {"direction", "reverse"}}}}};
    return json{{"frames", frames}, {"meta", meta}}.dump(1);
}

char shownCell(const ProgramRun& run)
{
    const sf::Color c = run.pixel(scCanvasCentre.x, scCanvasCentre.y);
    return cellLetter(c, colorNear(c, scBackground) ? '.' : '?');
}

/// The cells shown over `seconds` (one letter per change) and how many samples showed each.
std::pair<std::string, std::map<char, int>> sample(const ProgramRun& run, double seconds)
{
    return sampleCells([&] { return shownCell(run); }, seconds);
}

class ProgramSheetImport : public testing::Test
{
protected:
    void SetUp() override
    {
        writeSheet(mRun, "sheets/hero.png");
        writeSheet(mRun, "sheets/plain.png");
        mRun.writeFile("sheets/hero.json", asepriteJson(900));
        mRun.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                            {"selectedStyleName", "Character"},
                                                            {"selectedPoseName", "walk_down"},
                                                            {"selectedFileName", "hero.png"}})
                                               .dump());
        mRun.start();
        ASSERT_TRUE(mRun.waitForWindow()) << mRun.standardError();
        ASSERT_TRUE(mRun.waitForTitle("Murvane - hero.png", scWait)) << mRun.title();
    }

    ProgramRun mRun;
};

TEST_F(ProgramSheetImport, AnAsepriteSheetPlaysItsTagsForTheirDurations)
{
    // The sheet claims its own style, whose first pose is the tag "idle": red 300 ms, green
    // 900 ms.
    ASSERT_TRUE(waitFor([&] { return shownCell(mRun) == 'r' || shownCell(mRun) == 'g'; }, scWait))
        << shownCell(mRun);
    auto [idle, idleCounts] = sample(mRun, 4.0);
    mRun.saveCapture(mRun.path("idle.png"));
    EXPECT_EQ(idle.find_first_not_of("rg"), std::string::npos) << idle;
    EXPECT_NE(idle.find("rgr"), std::string::npos) << idle;
    EXPECT_GT(idleCounts['g'], 2 * idleCounts['r'])
        << "red " << idleCounts['r'] << ", green " << idleCounts['g'] << ": " << idle;

    // The second tag, picked in the pose combo.
    const sf::Vector2i pose = panelPoint("Pose");
    mRun.click(pose.x, pose.y);
    mRun.click(pose.x, pose.y + scComboListOffset + scPanelRowHeight);
    ASSERT_TRUE(waitFor([&] { return shownCell(mRun) == 'b' || shownCell(mRun) == 'y'; }, scWait))
        << shownCell(mRun);
    auto [walk, walkCounts] = sample(mRun, 2.0);
    EXPECT_EQ(walk.find_first_not_of("by"), std::string::npos) << walk;
    EXPECT_NE(walk.find("byb"), std::string::npos) << walk;

    // Another sheet keeps the style; coming back finds the tag last used with it.
    ASSERT_TRUE(mRun.requestClose());
    ASSERT_TRUE(mRun.waitForExit(Milliseconds(30000)).exitedWith(0)) << mRun.standardOutput();
    const json settings = json::parse(mRun.readFile("json/config.json").value_or("null"));
    EXPECT_EQ(settings["selectedStyleName"], "hero");
    EXPECT_EQ(settings["selectedPoseName"], "walk");
    // The example style claims the example sheet the run started on, so its
    // pose is remembered beside the hero's.
    EXPECT_EQ(settings["posesByStyle"], json::parse(R"([{"style": "Character", "pose": "walk_down"},
                              {"style": "hero", "pose": "walk"}])"));
}

TEST_F(ProgramSheetImport, ItsStyleFollowsItsJsonAndAMistakeIsNamed)
{
    ASSERT_TRUE(waitFor([&] { return shownCell(mRun) == 'r' || shownCell(mRun) == 'g'; }, scWait));

    // A mistake: unplayable, the canvas shows only the background, and the window stays.
    mRun.writeFile("sheets/hero.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": "16"}}]})");
    EXPECT_TRUE(waitFor([&] { return shownCell(mRun) == '.'; }, scWait)) << shownCell(mRun);
    EXPECT_TRUE(mRun.running());

    // Mended with green held far longer: it plays again, by the new durations.
    mRun.writeFile("sheets/hero.json", asepriteJson(3000));
    ASSERT_TRUE(waitFor([&] { return shownCell(mRun) == 'r' || shownCell(mRun) == 'g'; }, scWait))
        << shownCell(mRun);
    auto [idle, counts] = sample(mRun, 4.0);
    EXPECT_EQ(idle.find_first_not_of("rg"), std::string::npos) << idle;
    EXPECT_GT(counts['g'], 4 * counts['r']) << "red " << counts['r'] << ", green " << counts['g'];
}

TEST(ProgramSheetImportPacked, ARotatedTrimmedFrameIsDrawnUprightAtItsPlace)
{
    // Upright the frame is 8 x 4, red on its left half, blue on its right, placed at (8, 4) in
    // a whole frame of 16 x 8. TexturePacker stored it turned a quarter clockwise: a 4 x 8
    // region, red above blue.
    ProgramRun run;
    sf::Image image;
    image.create(16, 16, sf::Color::Transparent);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 4; ++x)
            image.setPixel(x, y, y < 4 ? cellColors().at('r') : cellColors().at('b'));
    fs::create_directories(run.path("sheets"));
    ASSERT_TRUE(image.saveToFile(run.path("sheets/pack.png").string()));
    run.writeFile("sheets/pack.json", R"({
      "frames": {"arrow.png": {"frame": {"x": 0, "y": 0, "w": 8, "h": 4}, "rotated": true,
        "trimmed": true, "spriteSourceSize": {"x": 8, "y": 4, "w": 8, "h": 4},
        "sourceSize": {"w": 16, "h": 8}}},
      "meta": {"app": "https://www.codeandweb.com/texturepacker", "image": "pack.png",
               "size": {"w": 16, "h": 16}}
    })");
    run.writeFile(
        "json/config.json",
        defaultSettings({{"filePath", "sheets"}, {"selectedFileName", "pack.png"}}).dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - pack.png", scWait)) << run.title();

    // At zoom 4 the whole frame spans (448, 344) to (512, 376); the image its bottom-right
    // quarter: red from x 480, blue from x 496, y 360 to 376.
    const auto at = [&](int x, int y) { return run.pixel(x, y); };
    ASSERT_TRUE(waitFor([&] { return colorNear(at(488, 368), cellColors().at('r')); }, scWait))
        << "the frame never showed";
    const sf::Image shot = run.capture();
    run.saveCapture(run.path("packed.png"));
    EXPECT_TRUE(colorNear(shot.getPixel(482, 362), cellColors().at('r')));
    EXPECT_TRUE(colorNear(shot.getPixel(494, 374), cellColors().at('r')));
    EXPECT_TRUE(colorNear(shot.getPixel(498, 362), cellColors().at('b')));
    EXPECT_TRUE(colorNear(shot.getPixel(510, 374), cellColors().at('b')));
    // Nothing outside it: the trimmed-away part and beyond.
    for (const sf::Vector2i& p :
         {sf::Vector2i(478, 368), sf::Vector2i(514, 368), sf::Vector2i(488, 358),
          sf::Vector2i(488, 378), sf::Vector2i(450, 346)})
        EXPECT_TRUE(colorNear(shot.getPixel(p.x, p.y), scBackground)) << p.x << ',' << p.y;
}

} // namespace
} // namespace quelvo::test::programSheetImportTest
