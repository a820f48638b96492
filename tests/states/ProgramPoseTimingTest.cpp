// A pose timed by its own durations and walked ping-pong, played by the real program: what the
// canvas shows is sampled for a few seconds and compared with the pose's order and proportions.
#include "support/CellSampling.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programPoseTimingTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Vector2i scCanvasCentre(480, 360);
/// Writes a PNG of three 16 x 16 cells in a row: red, green, blue.
void writeSheet(const ProgramRun& run, const fs::path& relative)
{
    writeCellStrip(run, relative, "rgb");
}

/// 'r', 'g', 'b' for the cell colour at the canvas centre, '?' for anything else.
char shownCell(const ProgramRun& run)
{
    return cellLetter(run.pixel(scCanvasCentre.x, scCanvasCentre.y));
}

/// Samples the canvas for `seconds`: the order of the cells shown (one letter per change) and
/// how many samples showed each.
std::pair<std::string, std::map<char, int>> sample(const ProgramRun& run, double seconds)
{
    return sampleCells([&] { return shownCell(run); }, seconds);
}

TEST(ProgramPoseTiming, APingPongPoseShowsEachFrameForItsDuration)
{
    ProgramRun run;
    writeSheet(run, "sheets/rgb.png");
    // Red and green 300 ms, blue 900 ms, walked 0 1 2 1 0 1 2 ...: per cycle red shows 300 ms,
    // green 600 ms (twice), blue 900 ms. Frame Speed would show each for 1 / 6 s.
    run.writeFile("data/layouts.json", R"({
      "Strip": {"cols": 3, "rows": 1, "poses": {"rgb": {
        "frames": [0, 1, 2], "loop": true, "durations": [300, 300, 900],
        "direction": "pingpong"}}}
    })");
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyleName", "Strip"},
                                                       {"selectedPoseName", "rgb"},
                                                       {"selectedFileName", "rgb.png"},
                                                       {"playbackSpeed", 100}})
                                          .dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - rgb.png", scWait)) << run.title();
    ASSERT_TRUE(waitFor([&] { return shownCell(run) != '?'; }, scWait));

    const auto [order, counts] = sample(run, 5.0);
    run.saveCapture(run.path("last.png"));
    // Ping-pong turns at both ends: green on both sides of blue and of red, which neither loop
    // direction shows.
    EXPECT_EQ(order.find('?'), std::string::npos) << order;
    EXPECT_NE(order.find("gbg"), std::string::npos) << order;
    EXPECT_NE(order.find("grg"), std::string::npos) << order;
    // And it never jumps from one end to the other. On a machine so busy that the program has
    // no time to draw the 300 ms green (or the test none to look at it), the clock goes on
    // without it, once; a pose that jumped would do it every 1.8 s cycle, twice or more here.
    std::size_t jumps = 0;
    for (std::size_t i = 1; i < order.size(); ++i)
        jumps +=
            (order[i - 1] == 'r' && order[i] == 'b') || (order[i - 1] == 'b' && order[i] == 'r');
    EXPECT_LE(jumps, 1u) << order;
    // Blue shows three times as long as red: well over twice, whatever the sampling.
    const int red = counts.count('r') ? counts.at('r') : 0;
    const int blue = counts.count('b') ? counts.at('b') : 0;
    EXPECT_GT(red, 0) << order;
    EXPECT_GT(blue, 2 * red) << "red " << red << ", blue " << blue << ": " << order;

    ASSERT_TRUE(run.requestClose());
    ASSERT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    const json settings = json::parse(run.readFile("json/config.json").value_or("null"));
    EXPECT_EQ(settings["playbackSpeed"], 100);
}

TEST(ProgramPoseTiming, PlaybackSpeedScalesTheDurations)
{
    ProgramRun run;
    writeSheet(run, "sheets/rgb.png");
    // At 25 % the 200 ms frames last 800 ms each: in 1.5 s no more than three changes show.
    run.writeFile("data/layouts.json", R"({
      "Strip": {"cols": 3, "rows": 1, "poses": {"rgb": {
        "frames": [0, 1, 2], "loop": true, "duration": 200}}}
    })");
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyleName", "Strip"},
                                                       {"selectedPoseName", "rgb"},
                                                       {"selectedFileName", "rgb.png"},
                                                       {"playbackSpeed", 25}})
                                          .dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - rgb.png", scWait)) << run.title();
    ASSERT_TRUE(waitFor([&] { return shownCell(run) != '?'; }, scWait));
    const auto [slow, slowCounts] = sample(run, 2.0);
    EXPECT_LE(slow.size(), 4u) << slow;
    EXPECT_GE(slow.size(), 2u) << "it still plays: " << slow;
}

} // namespace
} // namespace quelvo::test::programPoseTimingTest
