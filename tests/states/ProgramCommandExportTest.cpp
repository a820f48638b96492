// The export from the command line: the real program started without an X display, writing each
// format and refusing with one line what it cannot do.
#include "LaunchSupport.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/PlayModel.hpp"
#include "framework/CommandLine.hpp"
#include "support/GifReader.hpp"
#include "support/WebpReader.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programCommandExportTest
{
namespace
{

using nlohmann::json;

// Three 8 x 8 cells in a row, each one opaque colour with a half-transparent
// lower half.
const sf::Color scColors[] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}};

// Column x belongs to cell x / 8, and rows 0 to 3 are opaque while rows 4 to 7 have alpha 100.
// Pixel (17, 5), for example, is the third colour, half transparent. The tests derive their
// expected pixels from this pattern, so a change here changes them too.
sf::Image stepsSheet()
{
    sf::Image sheet;
    sheet.create(24, 8);
    for (unsigned x = 0; x < 24; ++x)
        for (unsigned y = 0; y < 8; ++y)
        {
            sf::Color color = scColors[x / 8];
            color.a = y < 4 ? 255 : 100;
            sheet.setPixel(x, y, color);
        }
    return sheet;
}

// Alpha is left out of the comparison, so a cell's opaque and half-transparent pixels give the
// same index. The match is exact, with no tolerance for lossy colours, and -1 equals no cell index
// a test can expect.
int colorIndex(sf::Color color)
{
    for (int i = 0; i < 3; ++i)
    {
        if (color.r == scColors[i].r && color.g == scColors[i].g && color.b == scColors[i].b)
            return i;
    }
    return -1;
}

// The layouts: "Steps" claims steps*.png; "Other" comes first by name and
// claims nothing.
const char* const scLayouts = R"({
  "Another": {"cols": 1, "rows": 1, "poses": {"still": {"frames": [0], "loop": true}}},
  "Steps": {"cols": 3, "rows": 1, "sheets": "steps", "pivot": [4, 8], "poses": {
    "run": {"frames": [2, 1, 0], "loop": true, "durations": [50, 100, 150],
            "boxes": {"hit": [[1, 1, 2, 2], null, [0, 0, 8, 8]]}},
    "walk": {"frames": [0, 1], "loop": false, "repeat": 2}}}
})";

// GoogleTest builds a new fixture for each test, so every test starts with its own checkout copy
// and its own empty settings folder, and files exported by one test cannot satisfy another.
class ProgramCommandExport : public testing::Test
{
protected:
    void SetUp() override
    {
        // The layouts go into the program's tree and the sheet into the working folder, so a run
        // has to find its data and the caller's files in two different places. A fatal failure
        // here keeps the test body from running.
        writeText(mCheckout.tree() / "data/layouts.json", scLayouts);
        ASSERT_TRUE(stepsSheet().saveToFile((mCheckout.work() / "steps.png").string()));
    }

    // Relative names in the arguments resolve against the working folder, where work() also looks.
    // XDG_CONFIG_HOME points at the scratch folder, which keeps the settings of whoever runs the
    // tests out of the result.
    PlainRun exportWith(const std::vector<std::string>& arguments)
    {
        return runWithoutDisplay(mCheckout.binary(), arguments, mCheckout.work(),
                                 {{"XDG_CONFIG_HOME", mConfigHome.root()}});
    }

    fs::path work(const std::string& name) const { return mCheckout.work() / name; }

    const CheckoutCopy mCheckout;
    const ScratchFolder mConfigHome;
};

} // namespace

TEST_F(ProgramCommandExport, WritesEveryFormatWithoutADisplay)
{
    // The claiming style's first pose ("run"), at scale 2, each file from
    // the caller's working directory.
    for (const char* out : {"out/run.gif", "out/run.webp", "out/run.png"})
    {
        SCOPED_TRACE(out);
        // The export does not create missing folders, as the "no/a.gif" refusal below shows, so
        // the target folder has to exist first.
        fs::create_directories(work("out"));
        const PlainRun run = exportWith({"--export", out, "--scale", "2", "steps.png"});
        EXPECT_EQ(run.exitCode, 0) << run.signal << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
        ASSERT_TRUE(fs::exists(work(out)));
    }
    const auto gif = readGif(work("out/run.gif").string());
    ASSERT_TRUE(gif);
    // GIF counts delays in hundredths of a second, so 50, 100 and 150 ms read back as 5, 10 and
    // 15.
    EXPECT_EQ(gif->delays, (std::vector<int>{5, 10, 15}));
    EXPECT_TRUE(gif->loopsForever);
    ASSERT_EQ(gif->frames.size(), 3u);
    EXPECT_EQ(gif->frames[0].getSize(), sf::Vector2u(16, 16));

    const auto webp = readWebp(work("out/run.webp").string());
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->durations, (std::vector<int>{50, 100, 150}));
    // In WebP a loop count of 0 means endless, which matches the pose's "loop": true.
    EXPECT_EQ(webp->loopCount, 0);
    ASSERT_EQ(webp->frames.size(), 3u);
    for (std::size_t f = 0; f < 3; ++f)
    {
        const sf::Image& frame = webp->frames[f];
        ASSERT_EQ(frame.getSize(), sf::Vector2u(16, 16));
        // The pose plays cells 2, 1, 0, so frame f has to show cell 2 - f; the first frame is the
        // blue one.
        EXPECT_EQ(colorIndex(frame.getPixel(0, 0)), 2 - static_cast<int>(f)) << f;
        EXPECT_EQ(frame.getPixel(0, 0).a, 255) << f;
        // At scale 2, pixel (15, 15) comes from cell pixel (7, 7), in the half-transparent lower
        // half.
        EXPECT_EQ(frame.getPixel(15, 15).a, 100) << "the alpha is kept: " << f;
    }

    sf::Image strip;
    ASSERT_TRUE(strip.loadFromFile(work("out/run.png").string()));
    // Three frames of 8 x 8 at scale 2 lie side by side: 3 * 16 = 48 wide and 16 high.
    EXPECT_EQ(strip.getSize(), sf::Vector2u(48, 16));
    // Only the PNG was named on the command line; its description is written beside it under the
    // same stem.
    const json description = json::parse(readText(work("out/run.json")));
    EXPECT_EQ(description["meta"]["image"], "run.png");
    EXPECT_EQ(description["meta"]["frameTags"][0]["name"], "run");
    // Read back as a sheet's description: the durations, the style's pivot
    // and the box, at the scale.
    const json style =
        sheetImport::importDescription("run.json", "run.png", readText(work("out/run.json")));
    const PlayModel model = buildPlayModel({{"run", style}});
    const PlayedPose* run = model.style("run")->pose("run");
    ASSERT_TRUE(run && run->playable()) << style.dump();
    EXPECT_EQ(run->durations, (std::vector<double>{50, 100, 150}));
    // The style's pivot [4, 8] doubles to (8, 16) and is expected once for each of the three
    // frames.
    EXPECT_EQ(run->marks.pivots, std::vector<sf::Vector2f>(3, {8, 16}));
    ASSERT_FALSE(run->marks.boxes.empty());
    EXPECT_EQ(run->marks.boxes.front().name, "hit");
    // Boxes scale in position and size, so [1, 1, 2, 2] becomes (2, 2, 4, 4). The null entry has
    // to stay an empty slot, because the list is matched to the frames by position.
    EXPECT_EQ(run->marks.boxes.front().rects,
              (std::vector<std::optional<sf::IntRect>>{sf::IntRect(2, 2, 4, 4), std::nullopt,
                                                       sf::IntRect(0, 0, 16, 16)}));

    // A pose by name, and every pose: a file each.
    PlainRun run2 = exportWith({"--export", "walk.webp", "--pose", "walk", "steps.png"});
    EXPECT_EQ(run2.exitCode, 0) << run2.err;
    const auto walk = readWebp(work("walk.webp").string());
    ASSERT_TRUE(walk);
    // "repeat": 2 is written out as frames: cells 0 and 1 twice give four frames, and the file
    // itself plays once.
    EXPECT_EQ(walk->loopCount, 1);
    EXPECT_EQ(walk->frames.size(), 4u) << "two plays of two frames";
    // With every pose exported, the given name serves as a pattern: the pose name goes between
    // stem and extension, so all.gif itself is not among the expected files.
    run2 = exportWith({"--export", "all.gif", "--all-poses", "steps.png"});
    EXPECT_EQ(run2.exitCode, 0) << run2.err;
    EXPECT_TRUE(fs::exists(work("all-run.gif")));
    EXPECT_TRUE(fs::exists(work("all-walk.gif")));
}

TEST_F(ProgramCommandExport, TheSheetsOwnDescriptionIsUsedWhenNoStyleClaimsIt)
{
    // A trimmed Aseprite frame: placed in its whole frame as the canvas places it.
    ASSERT_TRUE(stepsSheet().saveToFile(work("hero.png").string()));
    // "hero.png" does not match the "steps" claim, so the poses have to come from this file, which
    // shares the sheet's stem. Frame "b" takes the opaque top four rows of the third cell and
    // places them 4 pixels down in an 8 x 8 frame.
    writeText(work("hero.json"), R"({"frames": {
        "a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": 40},
        "b": {"frame": {"x": 16, "y": 0, "w": 8, "h": 4}, "trimmed": true,
              "spriteSourceSize": {"x": 0, "y": 4, "w": 8, "h": 4},
              "sourceSize": {"w": 8, "h": 8}, "duration": 60}},
      "meta": {"app": "http://www.aseprite.org/", "frameTags": [
        {"name": "idle", "from": 0, "to": 1, "direction": "forward"}]}})");
    const PlainRun run = exportWith({"--export", "hero.webp", "hero.png"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto webp = readWebp(work("hero.webp").string());
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->durations, (std::vector<int>{40, 60}));
    ASSERT_EQ(webp->frames.size(), 2u);
    // Row 7 of the frame is row 7 - 4 = 3 of the trimmed image, read from sheet pixel (16, 3),
    // which is blue.
    EXPECT_EQ(colorIndex(webp->frames[1].getPixel(0, 7)), 2);
    EXPECT_EQ(webp->frames[1].getPixel(0, 0).a, 0) << "above the trimmed image";
}

TEST_F(ProgramCommandExport, WhatCannotBeExportedIsOneLineAndExitOne)
{
    // The extension promises a PNG but the content is text, so the refusal has to come from
    // decoding and not from the name.
    writeText(work("notes.png"), "not an image");
    struct Row
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    };
    // Exit code 1 stands for an export that was understood but could not be done; 2 is for a bad
    // command line, where the usage text follows the message after a blank line.
    const std::vector<Row> rows = {
        {{"--export", "a.gif", "--style", "Nope", "steps.png"},
         1,
         "murvane: no style named 'Nope' (the styles: Another, Steps)\n"},
        {{"--export", "a.gif", "--pose", "fly", "steps.png"},
         1,
         "murvane: style 'Steps' has no pose named 'fly' (its poses: run, walk)\n"},
        {{"--export", "a.gif", "notes.png"},
         1,
         "murvane: " + work("notes.png").string() + ": does not decode as a sheet image\n"},
        {{"--export", "a.gif", "missing.png"},
         1,
         "murvane: " + work("missing.png").string() + ": does not decode as a sheet image\n"},
        {{"--export", "no/a.gif", "steps.png"},
         1,
         "murvane: Could not export to " + work("no/a.gif").string() +
             ": No such file or directory\n"},
        {{"--export", "a.bmp", "steps.png"},
         1,
         "murvane: Not exported: the file name must end in .gif, .webp or .png.\n"},
        {{"--export", "a.gif", "--scale", "0", "steps.png"},
         2,
         "murvane: '--scale' must be a whole number from 1 to 16, is '0'\n\n" +
             CommandLine::usage()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        const PlainRun run = exportWith(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.signal;
        // The whole error output is compared, so an extra warning line fails the row as well.
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.out, "");
    }
    // Checked after all rows, which share one working folder: no refusal may leave a partial a.gif
    // behind or create the missing folder.
    EXPECT_FALSE(fs::exists(work("a.gif")));
    EXPECT_FALSE(fs::exists(work("no")));
}

} // namespace quelvo::test::programCommandExportTest
