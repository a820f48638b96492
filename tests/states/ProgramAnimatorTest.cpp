// Drives the built program's animator as a user does: what the canvas shows is read back from
// screenshots by matching it against the example sheet's own cells, magnified and centred.
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programAnimatorTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::string scAdventurerTitle = "Murvane - character_adventurer.png";
const sf::Color scWindowColor(50, 40, 80);
const sf::Color scDefaultBackground(128, 200, 196);
const sf::Vector2u scCanvasSize(960, 720);
const sf::Vector2i scCanvasCentre(480, 360);
const double scFramesPerSecond = 6.0;
// How much older than its screenshot a shown frame may be: one loop iteration of a busy program.
const double scPresentationSlack = 0.1;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

json readSettings(const ProgramRun& run)
{
    const std::optional<std::string> text = run.readFile("json/config.json");
    if (!text)
        throw std::runtime_error("json/config.json was not written");
    return json::parse(*text);
}

/// The cells one pose of a sheet plays, as the canvas shows them: each cell pixel a zoom x zoom
/// block, the cell's centre (rounded down) on the canvas centre, over the background colour.
class PoseCells
{
public:
    PoseCells(const fs::path& sheet, sf::Vector2u grid, std::vector<unsigned> cells)
        : mCells(std::move(cells)), mColumns(grid.x)
    {
        if (!mSheet.loadFromFile(sheet.string()))
            throw std::runtime_error("cannot load " + sheet.string());
        mCell = {mSheet.getSize().x / grid.x, mSheet.getSize().y / grid.y};
    }

    std::size_t count() const { return mCells.size(); }

    /// The pose frame `shot` shows at `zoom` over `background`, or -1 when none matches.
    /// `shotAt` is where the shot lies in the window (see cellArea()).
    int frameShown(const sf::Image& shot, int zoom, sf::Color background,
                   sf::Vector2i shotAt = {0, 0}) const
    {
        int found = -1;
        for (std::size_t frame = 0; frame < count(); ++frame)
        {
            if (mismatches(shot, frame, zoom, background, shotAt) == 0)
            {
                if (found >= 0)
                    return -1;
                found = static_cast<int>(frame);
            }
        }
        return found;
    }

    /// Cell pixels where two frames look different on `background`.
    int differences(std::size_t a, std::size_t b, sf::Color background) const
    {
        int count = 0;
        for (unsigned y = 0; y < mCell.y; ++y)
            for (unsigned x = 0; x < mCell.x; ++x)
                if (!colorNear(shown(a, x, y, background), shown(b, x, y, background)))
                    ++count;
        return count;
    }

    /// Where `frame` is drawn at `zoom`: the box of its pixels that differ from the background.
    sf::IntRect inkOnCanvas(std::size_t frame, int zoom, sf::Color background) const
    {
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        for (unsigned y = 0; y < mCell.y; ++y)
            for (unsigned x = 0; x < mCell.x; ++x)
                if (!colorNear(shown(frame, x, y, background), background, 3))
                {
                    left = std::min(left, static_cast<int>(x));
                    top = std::min(top, static_cast<int>(y));
                    right = std::max(right, static_cast<int>(x));
                    bottom = std::max(bottom, static_cast<int>(y));
                }
        if (right < 0)
            return {};
        const sf::Vector2i origin = cellOrigin(zoom);
        return {origin.x + left * zoom, origin.y + top * zoom, (right - left + 1) * zoom,
                (bottom - top + 1) * zoom};
    }

    /// Where the cell shows in the window at `zoom`: all frameShown() looks at, so a capture
    /// of it alone reads far quicker than one of the window.
    sf::IntRect cellArea(int zoom) const
    {
        const sf::Vector2i origin = cellOrigin(zoom);
        return {origin.x, origin.y, static_cast<int>(mCell.x) * zoom,
                static_cast<int>(mCell.y) * zoom};
    }

private:
    sf::Vector2i cellOrigin(int zoom) const
    {
        return {scCanvasCentre.x - static_cast<int>(mCell.x / 2) * zoom,
                scCanvasCentre.y - static_cast<int>(mCell.y / 2) * zoom};
    }

    sf::Color shown(std::size_t frame, unsigned x, unsigned y, sf::Color background) const
    {
        const unsigned cell = mCells[frame];
        const sf::Color c =
            mSheet.getPixel(cell % mColumns * mCell.x + x, cell / mColumns * mCell.y + y);
        const auto mix = [&](sf::Uint8 front, sf::Uint8 back)
        { return static_cast<sf::Uint8>((front * c.a + back * (255 - c.a) + 127) / 255); };
        return {mix(c.r, background.r), mix(c.g, background.g), mix(c.b, background.b)};
    }

    int mismatches(const sf::Image& shot, std::size_t frame, int zoom, sf::Color background,
                   sf::Vector2i shotAt) const
    {
        const sf::Vector2i origin = cellOrigin(zoom) - shotAt;
        int count = 0;
        // The middle of each magnified pixel, clear of any rounding at the block edges.
        for (unsigned y = 0; y < mCell.y; ++y)
            for (unsigned x = 0; x < mCell.x; ++x)
            {
                const int sx = origin.x + static_cast<int>(x) * zoom + zoom / 2;
                const int sy = origin.y + static_cast<int>(y) * zoom + zoom / 2;
                if (!colorNear(shot.getPixel(static_cast<unsigned>(sx), static_cast<unsigned>(sy)),
                               shown(frame, x, y, background)))
                    ++count;
            }
        return count;
    }

    sf::Image mSheet;
    sf::Vector2u mCell;
    std::vector<unsigned> mCells;
    unsigned mColumns;
};

/// The default example: character_adventurer.png cut 8 x 5, walk_down playing cells 0 to 3.
PoseCells defaultWalk()
{
    return PoseCells(defaultAssets() / "textures/examples/character_adventurer.png", {8, 5},
                     {0, 1, 2, 3});
}

/// The box of canvas pixels that differ from `background`.
sf::IntRect inkOnCanvas(const sf::Image& shot, sf::Color background)
{
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (unsigned y = 0; y < scCanvasSize.y; ++y)
        for (unsigned x = 0; x < scCanvasSize.x; ++x)
            if (!colorNear(shot.getPixel(x, y), background, 3))
            {
                left = std::min(left, static_cast<int>(x));
                top = std::min(top, static_cast<int>(y));
                right = std::max(right, static_cast<int>(x));
                bottom = std::max(bottom, static_cast<int>(y));
            }
    if (right < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::string describe(const sf::IntRect& box)
{
    std::ostringstream text;
    text << '(' << box.left << ',' << box.top << ") " << box.width << 'x' << box.height;
    return text.str();
}

/// Waits for a screenshot showing one of the pose's frames at `zoom`; returns it and its frame.
std::optional<std::pair<sf::Image, int>> waitForZoom(const ProgramRun& run, const PoseCells& cells,
                                                     int zoom, sf::Color background)
{
    std::optional<std::pair<sf::Image, int>> found;
    waitFor(
        [&]
        {
            sf::Image shot = run.capture();
            const int frame = cells.frameShown(shot, zoom, background);
            if (frame >= 0)
                found.emplace(std::move(shot), frame);
            return found.has_value();
        },
        Milliseconds(10000), Milliseconds(30));
    return found;
}

/// Checks that `shot` shows the pose at `zoom` and nothing else on the canvas.
void expectOnlyTheCell(const ProgramRun& run, const sf::Image& shot, const PoseCells& cells,
                       int zoom, sf::Color background)
{
    const int frame = cells.frameShown(shot, zoom, background);
    ASSERT_GE(frame, 0) << "zoom " << zoom;
    const sf::IntRect expected =
        cells.inkOnCanvas(static_cast<std::size_t>(frame), zoom, background);
    const sf::IntRect seen = inkOnCanvas(shot, background);
    EXPECT_EQ(seen, expected) << "zoom " << zoom << ": seen " << describe(seen) << ", expected "
                              << describe(expected);
    if (seen != expected)
        shot.saveToFile(run.path("zoom" + std::to_string(zoom) + ".png").string());
}

TEST(ProgramAnimator, PlaysTheDefaultWalkFrameByFrameInOrder)
{
    const PoseCells cells = defaultWalk();
    for (std::size_t a = 0; a < cells.count(); ++a)
        for (std::size_t b = a + 1; b < cells.count(); ++b)
            ASSERT_GT(cells.differences(a, b, scDefaultBackground), 10) << a << ' ' << b;

    ProgramRun run;
    run.writeFile("json/config.json", "{\"skipLogos\": true}\n");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle(scAdventurerTitle)) << run.title();
    // The title changes as the first frame is drawn, not after it is shown.
    ASSERT_TRUE(waitForZoom(run, cells, 4, scDefaultBackground));

    struct Seen
    {
        double from; ///< when the screenshot was asked for
        double to;   ///< when it had arrived
        int frame;
    };
    std::vector<Seen> seen;
    int unknown = 0;
    const Clock::time_point started = Clock::now();
    while (secondsSince(started) < 2.5)
    {
        const double from = secondsSince(started);
        const sf::IntRect area = cells.cellArea(4);
        const sf::Image shot = run.capture(area);
        const int frame = cells.frameShown(shot, 4, scDefaultBackground, {area.left, area.top});
        if (frame < 0 && unknown++ == 0)
            shot.saveToFile(run.path("unknown.png").string());
        if (frame >= 0)
            seen.push_back({from, secondsSince(started), frame});
    }
    EXPECT_EQ(unknown, 0) << "screenshots showing no frame of the pose (first kept as "
                          << run.path("unknown.png") << ')';

    std::ostringstream order;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (i == 0 || seen[i].frame != seen[i - 1].frame)
            order << seen[i].frame << '@' << seen[i].from << ' ';

    // Every change moves forward through the pose. A screenshot may come late and see a frame
    // skipped, but no more frames can have passed than the time between the two screenshots
    // holds, with some slack for when each was presented.
    int steps = 0;
    int impossible = 0;
    std::string firstImpossible;
    bool wrapped = false;
    std::vector<bool> shown(cells.count(), false);
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        shown[static_cast<std::size_t>(seen[i].frame)] = true;
        if (i == 0 || seen[i].frame == seen[i - 1].frame)
            continue;
        const int count = static_cast<int>(cells.count());
        const int forward = (seen[i].frame - seen[i - 1].frame + count) % count;
        const double span = seen[i].to - seen[i - 1].from + scPresentationSlack;
        const int possible = static_cast<int>(std::floor(span * scFramesPerSecond)) + 1;
        if (forward > possible && impossible++ == 0)
        {
            std::ostringstream text;
            text << "from " << seen[i - 1].frame << " to " << seen[i].frame << " within " << span
                 << " s";
            firstImpossible = text.str();
        }
        if (forward == 1)
            ++steps;
        if (forward == 1 && seen[i].frame == 0)
            wrapped = true;
    }
    EXPECT_EQ(impossible, 0) << "out of order, first " << firstImpossible << "; seen "
                             << order.str();
    // 2.5 s at 6 frames a second is 15 changes; single steps must make up most of them.
    EXPECT_GE(steps, 8) << order.str();
    EXPECT_TRUE(wrapped) << "never went from the last frame back to the first: " << order.str();
    for (std::size_t frame = 0; frame < shown.size(); ++frame)
        EXPECT_TRUE(shown[frame]) << "frame " << frame << " never shown: " << order.str();

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
}

TEST(ProgramAnimator, WheelOverTheCanvasZoomsAndClosingStoresIt)
{
    const PoseCells cells = defaultWalk();
    ProgramRun run;
    run.writeFile("json/config.json", "{\"skipLogos\": true}\n");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle(scAdventurerTitle)) << run.title();

    const auto atFour = waitForZoom(run, cells, 4, scDefaultBackground);
    ASSERT_TRUE(atFour);
    expectOnlyTheCell(run, atFour->first, cells, 4, scDefaultBackground);

    // Over the panel, and over the strip between the canvas and the panel: no zoom.
    run.scroll(1120, 400, 1);
    run.scroll(960, 360, 1);
    run.scroll(1000, 100, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(cells.frameShown(run.capture(), 4, scDefaultBackground), 0);

    // The canvas's last column and row still count as the canvas.
    run.scroll(959, 719, 1);
    const auto atFive = waitForZoom(run, cells, 5, scDefaultBackground);
    ASSERT_TRUE(atFive);
    expectOnlyTheCell(run, atFive->first, cells, 5, scDefaultBackground);
    EXPECT_GT(inkOnCanvas(atFive->first, scDefaultBackground).height,
              inkOnCanvas(atFour->first, scDefaultBackground).height);

    run.scroll(100, 100, -2);
    const auto atThree = waitForZoom(run, cells, 3, scDefaultBackground);
    ASSERT_TRUE(atThree);
    expectOnlyTheCell(run, atThree->first, cells, 3, scDefaultBackground);

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    EXPECT_EQ(readSettings(run), defaultSettings({{"zoomLevel", 3}}));
}

TEST(ProgramAnimator, CanvasTakesBackgroundAndZoomFromTheSettings)
{
    const sf::Color background(10, 20, 30);
    const PoseCells cells = defaultWalk();
    const json settings =
        defaultSettings({{"background", {{"r", 10}, {"g", 20}, {"b", 30}}}, {"zoomLevel", 1}});
    ProgramRun run;
    run.writeFile("json/config.json", settings.dump(2));
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle(scAdventurerTitle)) << run.title();

    const auto shot = waitForZoom(run, cells, 1, background);
    ASSERT_TRUE(shot) << "no frame at zoom 1 on (10,20,30)";
    expectOnlyTheCell(run, shot->first, cells, 1, background);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {959u, 0u}, {0u, 719u}, {959u, 719u}})
        EXPECT_EQ(shot->first.getPixel(x, y), background) << x << ',' << y;
    // The window around the canvas keeps its own colour.
    EXPECT_TRUE(colorNear(shot->first.getPixel(965, 360), scWindowColor));

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    EXPECT_EQ(readSettings(run), settings);
}

/// A layout file the animator cannot use, and the settings the run starts with.
struct LayoutFault
{
    const char* name;
    std::optional<std::string> layouts;  ///< nothing: the file is missing
    std::optional<std::string> settings; ///< nothing: a first start, logos and all
};

void PrintTo(const LayoutFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class ProgramAnimatorLayoutFault : public testing::TestWithParam<LayoutFault>
{
};

TEST_P(ProgramAnimatorLayoutFault, EndsTheRunWithTheReportAndKeepsTheSettings)
{
    const LayoutFault& fault = GetParam();
    std::string report = "readJson - Failed to read data/layouts.json";
    if (fault.layouts)
    {
        try
        {
            std::istringstream stream(*fault.layouts);
            json document;
            stream >> document;
            FAIL() << "the layouts are readable";
        }
        catch (const json::parse_error& error)
        {
            // The report names the file.
            report = std::string("data/layouts.json: ") + error.what();
        }
    }

    ProgramRun run;
    if (fault.layouts)
        run.writeFile("data/layouts.json", *fault.layouts);
    else
        run.removePath("data/layouts.json");
    if (fault.settings)
        run.writeFile("json/config.json", *fault.settings);
    run.start();

    const ExitStatus status = run.waitForExit(Milliseconds(30000));
    EXPECT_TRUE(status.exitedWith(1)) << status.exitCode << ' ' << status.signal;
    EXPECT_NE(run.standardOutput().find("\nEXCEPTION: " + report + "\n"), std::string::npos)
        << run.standardOutput();
    // The hand-over happened: the logos count as shown, every other setting as it was.
    // The animator never came up: no names were stored.
    json expected = defaultSettings(
        {{"selectedFileName", ""}, {"selectedStyleName", ""}, {"selectedPoseName", ""}});
    if (fault.settings)
        expected.merge_patch(json::parse(*fault.settings));
    EXPECT_EQ(readSettings(run), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramAnimatorLayoutFault,
    testing::Values(LayoutFault{"Missing", std::nullopt, std::nullopt},
                    LayoutFault{"NotJson", "Character: cols 8, rows 5\n",
                                "{\"skipLogos\": true, \"zoomLevel\": 2, \"frameSpeed\": 3}"}),
    [](const testing::TestParamInfo<LayoutFault>& info) { return info.param.name; });

} // namespace
} // namespace quelvo::test::programAnimatorTest
