/*
 * Exports one small sheet made in memory and reads the written files back, so the checks are on
 * what a viewer would get. The sheet gives each cell its own colour, which lets a single pixel
 * tell which cell a frame shows, and the animation holds a timed pose, an untimed one and one that
 * cannot play. The tests go from file names to formats, then through WebP and GIF, the PNG strip
 * with its JSON description, which is imported again, and last the refusals.
 */
#include "animator/export/PoseExport.hpp"
#include "animator/export/WebpExport.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"

#include "support/GifReader.hpp"
#include "support/TestSupport.hpp"
#include "support/WebpReader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

using namespace quelvo;
using nlohmann::json;
using quelvo::test::TempDir;

namespace
{

// Four 4 x 4 cells in a row, each its own half-transparent colour (the
// alpha a GIF cannot hold), with an opaque white pixel at the cell's
// top-left corner to show placement and mirroring.
const sf::Color scCells[] = {
    {200, 10, 10, 128}, {10, 200, 10, 64}, {10, 10, 200, 200}, {200, 200, 10, 32}};

sf::Image sheet()
{
    sf::Image image;
    image.create(16, 4);
    // `x / 4` is the cell and `x % 4` the column within it: x = 6 is column 2 of cell 1, while x =
    // 4 at y = 0 is that cell's white corner.
    for (unsigned x = 0; x < 16; ++x)
        for (unsigned y = 0; y < 4; ++y)
            image.setPixel(x, y, x % 4 == 0 && y == 0 ? sf::Color::White : scCells[x / 4]);
    return image;
}

// "walk" is timed and goes there and back; "jump" plays backwards twice by
// Frame Speed (10) and has a box; "broken" cannot play.
Animation animation()
{
    Animation played(json::parse(R"({"S": {"cols": 4, "rows": 1, "poses": {
        "walk": {"frames": [0, 1, 2], "loop": true, "durations": [100, 200, 300],
                 "direction": "pingpong", "pivot": [2, 3]},
        "jump": {"frames": [3, 1], "loop": false, "repeat": 2, "direction": "reverse",
                 "boxes": {"hit": [[0, 0, 2, 2], null]}},
        "broken": {"frames": [0], "loop": true, "pivot": "x"}}}})"),
                     10);
    played.pickStyle(0);
    // The JSON object keeps its keys sorted, so the poses are broken 0, jump 1, walk 2, whatever
    // their order in the text above. A new pose can shift these numbers.
    played.pickPose(2); // walk
    // EXPECT and not ASSERT, which can only be used in a function returning void.
    EXPECT_EQ(played.poseName(), "walk");
    return played;
}

// Gives an empty string when the file cannot be opened, on which the JSON parser then throws.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cell whose colour a picture shows at `(x, y)`; -1 for none.
int cellAt(const sf::Image& picture, unsigned x, unsigned y)
{
    // Compares alpha too and allows no tolerance, so it suits only pictures stored without loss.
    // The white corner matches no cell, so callers probe the corner opposite to it.
    for (int c = 0; c < 4; ++c)
    {
        if (picture.getPixel(x, y) == scCells[c])
            return c;
    }
    return -1;
}

} // namespace

TEST(FormatExport, TheFormatIsTheFileNamesExtension)
{
    // Only the last dot of the file's own name counts and case does not: the dot in "x.y/" is
    // passed over, and "png" without a dot has no format.
    EXPECT_EQ(exportFormatOf("a/b.gif"), ExportFormat::Gif);
    EXPECT_EQ(exportFormatOf("b.WebP"), ExportFormat::Webp);
    EXPECT_EQ(exportFormatOf("x.y/b.png"), ExportFormat::Png);
    EXPECT_EQ(exportFormatOf("b.jpg"), std::nullopt);
    EXPECT_EQ(exportFormatOf("png"), std::nullopt);
    // The pose's name goes in before the extension, with its slash replaced so that it cannot
    // point into another folder.
    EXPECT_EQ(posePathOf("out/hero.webp", "walk/left"), "out/hero-walk_left.webp");
    EXPECT_EQ(stripDescriptionPathOf("out/hero.png"), "out/hero.json");
    // Only the sheet's bare name is kept; its folder "sets" is dropped.
    EXPECT_EQ(defaultAllPosesPath("sets/hero.png"), "exports/hero.gif");
}

TEST(FormatExport, TheWebpHoldsEveryFrameWithItsAlphaAndDelay)
{
    TempDir dir;
    Animation played = animation();
    ExportChoice choice;
    // A cell of 4 pixels becomes 12 wide and high.
    choice.look.zoom = 3;
    choice.look.flipHorizontal = true;
    choice.look.background = sf::Color::Black; // a GIF's backdrop; the WebP keeps alpha
    const std::string path = dir.file("walk.webp");
    const ExportResult result = exportPoses(played, sheet(), choice, path, false);
    ASSERT_TRUE(result.written) << result.message;
    auto webp = test::readWebp(path);
    ASSERT_TRUE(webp);
    // In a WebP a loop count of 0 means forever.
    EXPECT_EQ(webp->loopCount, 0);
    // There and back over 0 1 2 gives 0 1 2 1: the ends are not doubled, since the loop itself
    // leads back to 0. The way back takes frame 1's own 200 ms again.
    EXPECT_EQ(webp->durations, (std::vector<int>{100, 200, 300, 200}));
    const int cells[] = {0, 1, 2, 1};
    ASSERT_EQ(webp->frames.size(), 4u);
    for (std::size_t f = 0; f < 4; ++f)
    {
        const sf::Image& frame = webp->frames[f];
        ASSERT_EQ(frame.getSize(), sf::Vector2u(12, 12));
        // Mirrored: the white corner is at the top right, three pixels wide.
        EXPECT_EQ(frame.getPixel(11, 0), sf::Color::White) << f;
        // The far corner of the white square, which covers x 9 to 11 and y 0 to 2. The next check,
        // at x = 8, is the first pixel beyond it.
        EXPECT_EQ(frame.getPixel(9, 2), sf::Color::White) << f;
        EXPECT_EQ(frame.getPixel(8, 0), scCells[cells[f]]) << f;
        EXPECT_EQ(cellAt(frame, 0, 11), cells[f]) << f;
    }

    // Every pose: a file each, the jump backwards twice, played once.
    choice.allPoses = true;
    // With all poses chosen this path is only a pattern: no "hero.webp" is named in the message,
    // but one file for each pose that can play.
    const ExportResult all = exportPoses(played, sheet(), choice, dir.file("hero.webp"), false);
    ASSERT_TRUE(all.written) << all.message;
    EXPECT_EQ(all.message,
              "Exported to " + dir.file("hero-jump.webp") + ", " + dir.file("hero-walk.webp"));
    webp = test::readWebp(dir.file("hero-jump.webp"));
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->loopCount, 1);
    // The pose has no durations, so Frame Speed 10 gives 1000 / 10 = 100 ms a frame. Frames 3 1
    // backwards are 1 3, and twice makes four.
    EXPECT_EQ(webp->durations, (std::vector<int>{100, 100, 100, 100}));
    ASSERT_EQ(webp->frames.size(), 4u);
    const int jump[] = {1, 3, 1, 3};
    for (std::size_t f = 0; f < 4; ++f)
        EXPECT_EQ(cellAt(webp->frames[f], 0, 11), jump[f]) << f;
    // A pose that cannot play is left out without failing the export of the others.
    EXPECT_FALSE(std::filesystem::exists(dir.file("hero-broken.webp")));

    // The GIF of every pose: the same files, in hundredths.
    ASSERT_TRUE(exportPoses(played, sheet(), choice, dir.file("hero.gif"), false).written);
    const auto gif = test::readGif(dir.file("hero-walk.gif"));
    ASSERT_TRUE(gif);
    // 100, 200, 300 and 200 ms, each divided by 10.
    EXPECT_EQ(gif->delays, (std::vector<int>{10, 20, 30, 20}));
    EXPECT_EQ(gif->frames.size(), 4u);
}

TEST(FormatExport, TheStripAndItsDescriptionHoldEveryEntryWithTagsAndSlices)
{
    TempDir dir;
    Animation played = animation();
    ExportChoice choice;
    // Cells become 8 x 8, so the five entries make a strip of 40 x 8.
    choice.look.zoom = 2;
    choice.look.flipVertical = true; // the strip keeps the sheet's own pixels
    choice.allPoses = true;
    const std::string path = dir.file("hero.png");
    const ExportResult result = exportPoses(played, sheet(), choice, path, false);
    ASSERT_TRUE(result.written) << result.message;
    EXPECT_EQ(result.message, "Exported to " + path + ", " + dir.file("hero.json"));

    sf::Image strip;
    ASSERT_TRUE(strip.loadFromFile(path));
    ASSERT_EQ(strip.getSize(), sf::Vector2u(40, 8));
    // jump 3 1, then walk 0 1 2: each entry once, in entry order.
    const int cells[] = {3, 1, 0, 1, 2};
    for (unsigned f = 0; f < 5; ++f)
    {
        EXPECT_EQ(strip.getPixel(f * 8, 0), sf::Color::White) << f;
        // The white square is 2 x 2 at the top left of each cell. Had the vertical flip been
        // applied, it would be at the bottom.
        EXPECT_EQ(strip.getPixel(f * 8 + 1, 1), sf::Color::White) << f;
        EXPECT_EQ(cellAt(strip, f * 8 + 7, 7), cells[f]) << f;
    }

    const json description = json::parse(read(dir.file("hero.json")));
    const json& frames = description.at("frames");
    ASSERT_EQ(frames.size(), 5u);
    const char* names[] = {"jump 0", "jump 1", "walk 0", "walk 1", "walk 2"};
    const int durations[] = {100, 100, 100, 200, 300};
    for (int f = 0; f < 5; ++f)
    {
        // The number in a name counts within its pose, not along the strip: "walk 0" is the
        // strip's third cell, at x = 16.
        const json& frame = frames.at(names[f]);
        EXPECT_EQ(frame.at("frame"), json({{"x", f * 8}, {"y", 0}, {"w", 8}, {"h", 8}})) << f;
        EXPECT_EQ(frame.at("duration"), durations[f]) << f;
    }
    const json& meta = description.at("meta");
    // The bare file name, so the two files can be moved together.
    EXPECT_EQ(meta.at("image"), "hero.png");
    EXPECT_EQ(meta.at("size"), json({{"w", 40}, {"h", 8}}));
    ASSERT_EQ(meta.at("frameTags").size(), 2u);
    EXPECT_EQ(meta["frameTags"][0]["name"], "jump");
    EXPECT_EQ(meta["frameTags"][0]["direction"], "reverse");
    // Text in this format, although the layouts hold a number. A looping pose has no such entry,
    // as checked for the walk below.
    EXPECT_EQ(meta["frameTags"][0]["repeat"], "2");
    // Tags count along the whole strip and include both ends: the jump takes 0 and 1, the walk 2
    // to 4.
    EXPECT_EQ(meta["frameTags"][1]["from"], 2);
    EXPECT_EQ(meta["frameTags"][1]["to"], 4);
    EXPECT_EQ(meta["frameTags"][1]["direction"], "pingpong");
    EXPECT_FALSE(meta["frameTags"][1].contains("repeat"));

    // Read back as a sheet's description, it plays as the poses did, at the
    // scale: the importer the engines' share is the same format.
    const json style =
        sheetImport::importDescription("hero.json", "hero.png", read(dir.file("hero.json")));
    // Checked before the model is built, so that a failed import shows its own reason.
    ASSERT_FALSE(style.contains("importProblem")) << style.dump();
    const PlayModel model = buildPlayModel({{"hero", style}});
    const PlayedPose* walk = model.style("hero")->pose("walk");
    const PlayedPose* jump = model.style("hero")->pose("jump");
    // Both pointers are dereferenced below, so a missing pose has to stop the test here.
    ASSERT_TRUE(walk && jump);
    EXPECT_EQ(walk->durations, (std::vector<double>{100, 200, 300}));
    EXPECT_EQ(walk->direction, Direction::PingPong);
    EXPECT_TRUE(walk->loop);
    // The pose's single pivot (2, 3) doubled by the zoom, once for each of the three frames.
    EXPECT_EQ(walk->marks.pivots, (std::vector<sf::Vector2f>(3, {4, 6})));
    EXPECT_EQ(jump->direction, Direction::Reverse);
    EXPECT_FALSE(jump->loop);
    EXPECT_EQ(jump->repeat, 2u);
    // The box of 2 x 2 is doubled as well, and the second frame's null comes back as no box rather
    // than an empty one.
    const PoseBox hit{"hit", {sf::IntRect(0, 0, 4, 4), std::nullopt}};
    ASSERT_FALSE(jump->marks.boxes.empty());
    EXPECT_EQ(jump->marks.boxes.front(), hit);
}

TEST(FormatExport, RefusalsSayWhyAndLeaveNothing)
{
    TempDir dir;
    Animation played = animation();
    ExportChoice choice;
    struct Case
    {
        std::string path;
        int zoom;
        // Only the start of the message is compared, so a case can leave out details such as the
        // sizes after "the frames (".
        std::string message;
    };
    const Case cases[] = {
        {dir.file("walk.jpg"), 1, "Not exported: the file name must end in .gif, .webp or .png."},
        {dir.file("missing/walk.webp"), 1,
         "Could not export to " + dir.file("missing/walk.webp") + ": No such file or directory"},
        {dir.file("missing/walk.png"), 1,
         "Could not export to " + dir.file("missing/walk.png") + ": No such file or directory"},
        {dir.file("walk.webp"), 5000, "Not exported: the frames ("},
    };
    for (const Case& c : cases)
    {
        // `choice` is shared by the cases, so the zoom is set anew each time. At 5000 a cell of 4
        // pixels would be 20000 wide.
        choice.look.zoom = c.zoom;
        const ExportResult result = exportPoses(played, sheet(), choice, c.path, false);
        EXPECT_FALSE(result.written) << c.path;
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    }
    // Covers the missing folder too: a refused export must not create it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing written";
    // A WebP's side is at most 16383 pixels.
    sf::Image wide;
    // One pixel past the limit, and only one high to keep the picture small.
    wide.create(16384, 1);
    EXPECT_THROW(encodeWebp({wide}, {100}, true), std::runtime_error);
    // Index 0 is the pose with text for a pivot, so the selection is valid but has nothing to
    // play.
    played.pickPose(0); // broken
    EXPECT_EQ(exportPoses(played, sheet(), ExportChoice{}, dir.file("b.png"), false).message,
              "Not exported: no pose to play.");
}
