// A sheet larger than one texture tile, in the built program: a frame across the tiles' borders
// shows whole, pixel for pixel and magnified, and keys still act after the program has idled.
#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programBigSheetTest
{
namespace
{

// 1200 x 1100 in cells of 100: tiles of 1024 split it at x = 1024 and y = 1024, through cell
// 130 (columns 1000..1099, rows 1000..1099).
constexpr unsigned int scWidth = 1200;
constexpr unsigned int scHeight = 1100;
constexpr int scCell = 100;
constexpr int scCellLeft = 1000;
constexpr int scCellTop = 1000;

// Every pixel tells where it lies, and the tiles differ in blue.
sf::Color sheetPixel(unsigned int x, unsigned int y)
{
    return sf::Color(static_cast<sf::Uint8>(x % 256), static_cast<sf::Uint8>(y % 256),
                     static_cast<sf::Uint8>((x < 1024 ? 60 : 0) + (y < 1024 ? 120 : 0)));
}

const char* const scLayouts = R"({
  "Tiles": { "cols": 12, "rows": 11, "poses": { "split": { "frames": [130, 131], "loop": true } } }
})";

} // namespace

TEST(ProgramBigSheet, AFrameAcrossTileBordersShowsWithoutSeamsAndKeysActAfterIdling)
{
    ProgramRun run;
    sf::Image sheet;
    sheet.create(scWidth, scHeight);
    for (unsigned int y = 0; y < scHeight; ++y)
        for (unsigned int x = 0; x < scWidth; ++x)
            sheet.setPixel(x, y, sheetPixel(x, y));
    std::filesystem::create_directories(run.path("sheets"));
    ASSERT_TRUE(sheet.saveToFile(run.path("sheets/big.png").string()));
    run.writeFile("data/layouts.json", scLayouts);
    nlohmann::json config = {{"skipLogos", true},  {"filePath", "sheets"},
                             {"selectedFile", 0},  {"selectedFileName", "big.png"},
                             {"selectedStyle", 0}, {"selectedStyleName", "Tiles"},
                             {"selectedPose", 0},  {"selectedPoseName", "split"},
                             {"frameSpeed", 0},    {"zoomLevel", 1}};
    run.writeFile("json/config.json", config.dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - big.png")) << run.title();
    run.moveMouse(700, 700);
    run.settle(3);

    // Zoom 1: the cell's 100 x 100 pixels centred on the canvas, each exactly the sheet's.
    const auto cellShows = [&](const sf::Image& shot, int cellLeft, int zoom, int from, int to)
    {
        for (int y = from; y < to; ++y)
            for (int x = from; x < to; ++x)
            {
                const sf::Vector2i at(480 - scCell * zoom / 2 + x * zoom + zoom / 2,
                                      360 - scCell * zoom / 2 + y * zoom + zoom / 2);
                const sf::Color expected = sheetPixel(static_cast<unsigned>(cellLeft + x),
                                                      static_cast<unsigned>(scCellTop + y));
                if (shot.getPixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y)) !=
                    expected)
                {
                    ADD_FAILURE() << "zoom " << zoom << ": sheet pixel (" << cellLeft + x << ", "
                                  << scCellTop + y << ") shows wrong";
                    return false;
                }
            }
        return true;
    };
    const sf::Image atOne = run.capture();
    run.saveCapture(run.path("zoom1.png"));
    EXPECT_TRUE(cellShows(atOne, scCellLeft, 1, 0, scCell));

    // Zoom 3 (the pixel grid stays off): the pixels on both sides of each border, whole.
    run.pressKey("Up");
    run.pressKey("Up");
    ASSERT_TRUE(waitFor([&] { return cellShows(run.capture(), scCellLeft, 3, 20, 30); },
                        Milliseconds(5000), Milliseconds(20)));
    run.saveCapture(run.path("zoom3.png"));

    // Idle for a while; then the Right key still steps to the next frame (cell 131) at once.
    waitFor([] { return false; }, Milliseconds(1500), Milliseconds(100));
    run.pressKey("Right");
    EXPECT_TRUE(waitFor([&] { return cellShows(run.capture(), scCellLeft + scCell, 3, 20, 30); },
                        Milliseconds(5000), Milliseconds(20)));
    EXPECT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0));
}

} // namespace quelvo::test::programBigSheetTest
