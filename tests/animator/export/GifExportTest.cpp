/*
 * Checks the way from an animation pose to a GIF on disk, one layer at a time. Frame delays, the
 * palette and the drawing of a single cell are tested alone, then `writeGif` is checked by
 * decoding its file with `readGif` and comparing pixels, delays and the loop flag. The
 * `PoseExport` tests run the whole chain on tiny sheets whose cells have one colour each, so a
 * decoded pixel tells which cell was drawn.
 */
#include "animator/export/GifExport.hpp"
#include "animator/export/GifPalette.hpp"
#include "animator/export/PoseExport.hpp"
#include "animator/model/Animation.hpp"

#include "support/GifReader.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace quelvo;
using quelvo::test::readGif;
using quelvo::test::TempDir;

namespace
{

sf::Image solid(unsigned width, unsigned height, sf::Color color)
{
    sf::Image image;
    image.create(width, height, color);
    return image;
}

// Leaves alpha out, so a clear and an opaque pixel of the same colour count as equal; the
// round-trip test compares transparency separately.
bool sameRgb(sf::Color a, sf::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

TEST(GifExport, DelaysSpreadTheRoundingSoThePoseLastsAsLongAsItPlays)
{
    // Delays are whole hundredths of a second. Four frames at 6 a second end at 16.67, 33.33, 50
    // and 66.67, which round to 17, 33, 50 and 67; the differences are the delays. Rounding each
    // delay alone would give 4 * 17 = 68 instead of 67.
    EXPECT_EQ(gifDelays(4, 6), (std::vector<int>{17, 16, 17, 17}));
    EXPECT_EQ(gifDelays(3, 10), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(gifDelays(7, 30), (std::vector<int>{3, 4, 3, 3, 4, 3, 3}));
    // The ends 1.67 and 3.33 round to 2 and 3, hence the delays 2 and 1.
    EXPECT_EQ(gifDelays(2, -1), (std::vector<int>{2, 1})) << "every update: 60 a second";
    EXPECT_EQ(gifDelays(2, 0), (std::vector<int>{0, 0}));
    for (int fps : {1, 3, 6, 7, 12, 24, 30, 45, 60, 99})
        for (std::size_t count : {1u, 2u, 5u, 8u, 13u})
        {
            const std::vector<int> delays = gifDelays(count, fps);
            EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0),
                      std::llround(static_cast<double>(count) * 100.0 / fps))
                << count << " frames at " << fps;
        }
}

TEST(GifExport, PaletteIsExactUpTo256ColoursAndNearOtherwise)
{
    // A frame of opaque colours, with one clear pixel added if `transparent` is set. The clear
    // entry takes one of the 256 places, so 255 colours beside it are still exact and 256 are not.
    struct Case
    {
        unsigned colours;
        bool transparent;
        bool exact;
    };
    for (const Case& c :
         {Case{2, false, true}, Case{256, false, true}, Case{255, true, true},
          Case{256, true, false}, Case{257, false, false}, Case{4096, false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, transparent " << c.transparent);
        sf::Image frame;
        frame.create(c.colours + (c.transparent ? 1 : 0), 1, sf::Color::Transparent);
        // Each i gives a different colour, in channel steps of 17: i = 300 gives red 12 * 17 =
        // 204, green 2 * 17 = 34 and blue 17 + 3 = 20. With 4096 colours the last blue value is
        // 258, which the cast wraps to 2, still unlike the other blues. The extra last pixel is
        // not painted and stays clear.
        for (unsigned i = 0; i < c.colours; ++i)
            frame.setPixel(i, 0,
                           sf::Color(static_cast<sf::Uint8>((i % 16) * 17),
                                     static_cast<sf::Uint8>((i / 16 % 16) * 17),
                                     static_cast<sf::Uint8>(i / 256 * 17 + 3)));
        const GifPalette palette({frame});
        EXPECT_EQ(palette.isExact(), c.exact);
        EXPECT_LE(palette.size(), 256u);
        EXPECT_EQ(palette.transparentIndex() >= 0, c.transparent);
        int worst = 0;
        for (unsigned i = 0; i < c.colours; ++i)
        {
            const sf::Color want = frame.getPixel(i, 0);
            const std::uint8_t index = palette.indexOf(want);
            // Fatal, because the value is used as an index right after.
            ASSERT_LT(index, palette.colors().size());
            const sf::Color got = palette.colors()[index];
            worst = std::max({worst, std::abs(want.r - got.r), std::abs(want.g - got.g),
                              std::abs(want.b - got.b)});
        }
        if (c.exact)
        {
            EXPECT_EQ(worst, 0);
        }
        else
        {
            EXPECT_LE(worst, 34) << "the median cut keeps every colour within two grid steps";
        }
        if (c.transparent)
        {
            // A nearly clear pixel gets the transparent entry too, although its alpha is 20 and
            // not 0.
            EXPECT_EQ(palette.indexOf(sf::Color(9, 9, 9, 20)), palette.transparentIndex());
        }
    }
}

TEST(GifExport, FramesAreMagnifiedMirroredAndBlended)
{
    sf::Image sheet = solid(4, 2, sf::Color::Transparent);
    sheet.setPixel(2, 0, sf::Color(200, 10, 10));
    sheet.setPixel(3, 1, sf::Color(0, 0, 255, 128));
    const sf::IntRect cell(2, 0, 2, 2);

    GifLook look;
    look.zoom = 3;
    const sf::Image plain = exportFrame(sheet, cellFrame(cell), look);
    ASSERT_EQ(plain.getSize(), sf::Vector2u(6, 6));
    // Sheet pixel (2, 0) is the cell's (0, 0). At zoom 3 it fills x and y from 0 to 2, so (2, 2)
    // is its far corner and (3, 0) belongs to the clear pixel beside it.
    EXPECT_EQ(plain.getPixel(2, 2), sf::Color(200, 10, 10));
    EXPECT_EQ(plain.getPixel(3, 0).a, 0) << "transparency kept without a background";

    // `look` keeps its earlier settings, so each step adds to the last. Mirrored, the red block
    // lies at x 3 to 5 and the half blue one at x 0 to 2, y 3 to 5.
    look.flipHorizontal = true;
    look.background = sf::Color(100, 100, 100);
    const sf::Image flipped = exportFrame(sheet, cellFrame(cell), look);
    EXPECT_EQ(flipped.getPixel(5, 0), sf::Color(200, 10, 10));
    EXPECT_EQ(flipped.getPixel(0, 0), sf::Color(100, 100, 100)) << "over the background";
    // Alpha 128 leaves 127/255 of the grey: about 50 in red and green, and 128 + 50 = 178 in blue.
    EXPECT_EQ(flipped.getPixel(0, 5), sf::Color(50, 50, 178)) << "half blue over grey";

    look.flipVertical = true;
    EXPECT_EQ(exportFrame(sheet, cellFrame(cell), look).getPixel(5, 5), sf::Color(200, 10, 10));
    EXPECT_EQ(exportFrame(sheet, cellFrame(sf::IntRect(6, 0, 2, 2)), look).getPixel(0, 0),
              sf::Color(100, 100, 100))
        << "a cell past the sheet";
}

TEST(GifExport, EncodedFramesDecodeBackWithDelaysAndLoop)
{
    TempDir dir;
    std::vector<sf::Image> frames;
    for (int f = 0; f < 3; ++f)
    {
        // Frame f paints f + 2 pixels of row 1 with red 40 * f, so shape and colour both change:
        // frame 2 covers x 0 to 3 with red 80.
        sf::Image frame = solid(5, 4, sf::Color::Transparent);
        for (unsigned x = 0; x <= static_cast<unsigned>(f) + 1; ++x)
            frame.setPixel(x, 1, sf::Color(static_cast<sf::Uint8>(40 * f), 200, 7));
        frame.setPixel(4, 3, sf::Color::White);
        frames.push_back(frame);
    }
    for (bool loop : {true, false})
    {
        SCOPED_TRACE(loop);
        const std::string path = dir.file(loop ? "loop.gif" : "once.gif");
        writeGif(path, frames, {17, 16, 17}, loop);
        const auto gif = readGif(path);
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->loopsForever, loop);
        EXPECT_EQ(gif->delays, (std::vector<int>{17, 16, 17}));
        ASSERT_EQ(gif->frames.size(), 3u);
        for (std::size_t f = 0; f < 3; ++f)
            for (unsigned y = 0; y < 4; ++y)
                for (unsigned x = 0; x < 5; ++x)
                {
                    const sf::Color want = frames[f].getPixel(x, y);
                    const sf::Color got = gif->frames[f].getPixel(x, y);
                    EXPECT_EQ(got.a == 0, want.a == 0) << f << ": " << x << ',' << y;
                    // A clear pixel is stored as the transparent index alone, so its colour means
                    // nothing and is not compared.
                    if (want.a != 0)
                    {
                        EXPECT_TRUE(sameRgb(got, want)) << f << ": " << x << ',' << y;
                    }
                }
    }
    EXPECT_THROW(encodeGif({}, {}, true), std::runtime_error);
    EXPECT_THROW(
        encodeGif({solid(2, 2, sf::Color::Red), solid(3, 2, sf::Color::Red)}, {1, 1}, true),
        std::runtime_error);
}

TEST(GifExport, AFailedWriteSaysWhyAndLeavesNothing)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::vector<sf::Image> frames{solid(2, 2, sf::Color::Red)};
    fs::create_directories(dir.file("locked"));
    ::chmod(dir.file("locked").c_str(), 0555);
    struct Case
    {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{dir.file("locked/a.gif"), "Permission denied"},
                          Case{dir.file("missing/a.gif"), "No such file or directory"},
                          Case{dir.file("locked"), "not a regular file"}})
    {
        SCOPED_TRACE(c.path);
        try
        {
            writeGif(c.path, frames, {10}, true);
            // Non-fatal, so the loop goes on and the directory's permissions are restored after
            // it; a fatal failure would return from the test first.
            ADD_FAILURE() << "written";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), c.reason);
        }
    }
    ::chmod(dir.file("locked").c_str(), 0755);
    EXPECT_TRUE(fs::is_empty(dir.file("locked"))) << "no temporary file left";
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

TEST(GifExport, DefaultPathNamesSheetAndPose)
{
    EXPECT_EQ(defaultExportPath("hero.png", "walk"), "exports/hero-walk.gif");
    // Only the last extension is dropped, so the inner dot stays, and the slash in the pose name
    // becomes an underscore instead of starting a subfolder.
    EXPECT_EQ(defaultExportPath("sets/hero.v2.png", "walk/left"), "exports/hero.v2-walk_left.gif");
    EXPECT_EQ(defaultExportPath("", ".."), "exports/_-_...gif");
}

TEST(PoseExport, ThePoseIsWrittenFrameByFrameAtItsSpeed)
{
    TempDir dir;
    // Three 2 x 2 cells in a row, each one colour; the pose plays cells 2, 0.
    sf::Image sheet = solid(6, 2, sf::Color::Red);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 4; x < 6; ++x)
            sheet.setPixel(x, y, sf::Color::Blue);
    Animation animation(nlohmann::json::parse(R"({"S": {"cols": 3, "rows": 1, "poses": {
        "p": {"frames": [2, 0], "loop": false}}}})"),
                        4);
    GifLook look;
    look.zoom = 2;

    EXPECT_FALSE(exportPose(animation, sheet, look, dir.file("none.gif"), false).written)
        << "no pose selected";
    animation.pickStyle(0);
    const std::string path = dir.file("out/sub/p.gif");
    // The last argument lets the export create missing folders, here `out/sub`; with false, a
    // missing folder makes it fail, as the `no/p.gif` case shows.
    const ExportResult result = exportPose(animation, sheet, look, path, true);
    ASSERT_TRUE(result.written) << result.message;
    EXPECT_EQ(result.message, "Exported to " + path);
    auto gif = readGif(path);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->delays, (std::vector<int>{25, 25}));
    EXPECT_FALSE(gif->loopsForever);
    ASSERT_EQ(gif->frames.size(), 2u);
    EXPECT_EQ(gif->frames[0].getSize(), sf::Vector2u(4, 4));
    EXPECT_TRUE(sameRgb(gif->frames[0].getPixel(3, 3), sf::Color::Blue));
    EXPECT_TRUE(sameRgb(gif->frames[1].getPixel(0, 0), sf::Color::Red));

    // Speed 0 stands still: the frame it stands on, alone.
    animation.setFrameSpeed(0);
    // This is a place in the pose's frame list, not a cell of the sheet: entry 1 is cell 0, which
    // is red.
    animation.setFrame(1);
    ASSERT_TRUE(exportPose(animation, sheet, look, path, false).written);
    gif = readGif(path);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 1u);
    EXPECT_TRUE(sameRgb(gif->frames[0].getPixel(0, 0), sf::Color::Red));

    const ExportResult failed = exportPose(animation, sheet, look, dir.file("no/p.gif"), false);
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failed.message,
              "Could not export to " + dir.file("no/p.gif") + ": No such file or directory");
    // A cell 2 pixels wide would become 80000, more than the 65535 a GIF's 16-bit size fields can
    // hold.
    look.zoom = 40000;
    EXPECT_FALSE(exportPose(animation, sheet, look, path, false).written) << "too large";
}

TEST(PoseExport, ATimedPoseIsWrittenInItsPlayOrderWithItsOwnDurations)
{
    TempDir dir;
    // Three 1 x 1 cells: red, green, blue.
    sf::Image sheet = solid(3, 1, sf::Color::Red);
    sheet.setPixel(1, 0, sf::Color::Green);
    sheet.setPixel(2, 0, sf::Color::Blue);
    Animation animation(nlohmann::json::parse(R"({"S": {"cols": 3, "rows": 1, "poses": {
        "p": {"frames": [0, 1, 2], "loop": true, "durations": [100, 200, 300],
              "direction": "pingpong"}}}})"),
                        4);
    animation.pickStyle(0);
    // Half speed doubles the durations of 100, 200 and 300 ms, which makes 20, 40 and 60
    // hundredths. The rate of 4 given to the constructor plays no part; it would make each delay
    // 25.
    animation.setPlaybackSpeed(50);
    const std::string path = dir.file("p.gif");
    ASSERT_TRUE(exportPose(animation, sheet, GifLook{}, path, false).written);
    const auto gif = readGif(path);
    ASSERT_TRUE(gif);
    // One cycle there and back, the end frames once; each at half speed.
    EXPECT_EQ(gif->delays, (std::vector<int>{20, 40, 60, 40}));
    EXPECT_TRUE(gif->loopsForever);
    const sf::Color order[] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue, sf::Color::Green};
    ASSERT_EQ(gif->frames.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(sameRgb(gif->frames[i].getPixel(0, 0), order[i])) << i;

    // Imported frames are cut by their own rectangles.
    Animation rects(nlohmann::json::parse(R"({"S": {"rects": [
        {"x": 2, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1}],
        "poses": {"p": {"frames": [0, 1], "loop": false}}}})"),
                    10);
    rects.pickStyle(0);
    // The style has no `cols` or `rows`, and its rectangles alone must be enough to play it. Pose
    // frame 0 is the rectangle at x 2, the blue pixel.
    ASSERT_EQ(rects.unplayableNote(), "");
    ASSERT_TRUE(exportPose(rects, sheet, GifLook{}, path, false).written);
    const auto cut = readGif(path);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->frames.size(), 2u);
    EXPECT_TRUE(sameRgb(cut->frames[0].getPixel(0, 0), sf::Color::Blue));
    EXPECT_TRUE(sameRgb(cut->frames[1].getPixel(0, 0), sf::Color::Red));
}
