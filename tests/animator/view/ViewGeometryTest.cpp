/*
 * Checks the arithmetic that places a sprite frame on the canvas: frame stepping, zoom choice,
 * pose tiles, view size, pan limits and the scale for a square preview. Most tests walk a table of
 * inputs and expected results, with a trace naming the row so that a failure points to its
 * numbers. The canvas is mostly 960 x 720, so limits can be worked out by hand from 480 and 360,
 * its halves. Sizes of zero or below sit in the tables beside ordinary ones, because they must
 * give a usable answer and not a division by zero.
 */
#include "animator/view/ViewGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace quelvo;

// The sum is taken modulo the count and brought back above zero: 0 - 1 of 4 gives 3, where C++'s
// own remainder would give -1. A frame already past the end is wrapped too, so 9 + 1 of 4 gives 2.
// An empty pose has no remainder to take and yields 0.
TEST(ViewGeometry, FrameStepsWrapWithinThePose)
{
    struct Case
    {
        int frame;
        int delta;
        std::size_t count;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{0, 1, 4, 1},
                                           {3, 1, 4, 0},
                                           {0, -1, 4, 3},
                                           {2, -1, 4, 1},
                                           {0, 1, 1, 0},
                                           {0, -1, 1, 0},
                                           {5, 1, 0, 0},
                                           {9, 1, 4, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.frame << " + " << c.delta << " of " << c.count);
        EXPECT_EQ(wrapFrame(c.frame, c.delta, c.count), c.expected);
    }
}

// The tighter axis decides, rounded down: for 97 x 72, 960 / 97 is 9.9 and 720 / 72 is 10, so the
// fit is 9. The fit stays within 1 to 64: a 1 x 1 cell would allow 720 but gets 64, and a
// 2000-pixel one gets 1 although it does not fit. The maximum is the fit but at least 8, which is
// why 121 x 90 fits at 7 and may still be zoomed to 8.
TEST(ViewGeometry, FitZoomIsTheLargestWholeFactorThatFits)
{
    const sf::Vector2u canvas(960, 720);
    struct Case
    {
        sf::Vector2i cell;
        int fit;
        int max;
    };
    for (const Case& c : std::vector<Case>{{{90, 70}, 10, 10},
                                           {{96, 72}, 10, 10},
                                           {{97, 72}, 9, 9},
                                           {{120, 90}, 8, 8},
                                           {{121, 90}, 7, 8},
                                           {{32, 32}, 22, 22},
                                           {{16, 16}, 45, 45},
                                           {{1, 1}, 64, 64},
                                           {{2000, 10}, 1, 8},
                                           {{0, 16}, 1, 8},
                                           {{16, -1}, 1, 8}})
    {
        SCOPED_TRACE(testing::Message() << c.cell.x << " x " << c.cell.y);
        EXPECT_EQ(fitZoomLevel(c.cell, canvas), c.fit);
        EXPECT_EQ(maxZoomLevelFor(c.cell, canvas), c.max);
    }
}

TEST(ViewGeometry, PoseTilesAreCentredAtTheLargestZoomThatFits)
{
    const sf::Vector2u canvas(960, 720);
    // Four 16-pixel poses at zoom 4: one row (most columns on a tie), 12 pixels apart, the
    // 20-pixel label strip under each.
    const PoseTiles row = layoutPoseTiles(4, {16, 16}, canvas, 4);
    EXPECT_EQ(row.zoom, 4);
    EXPECT_EQ(row.columns, 4);
    ASSERT_EQ(row.cells.size(), 4u);
    // The row is 4 * 64 + 3 * 12 = 292 wide, leaving (960 - 292) / 2 = 334 on the left. Its height
    // counts the label, 64 + 20 = 84, so the top is (720 - 84) / 2 = 318.
    EXPECT_EQ(row.cells[0], sf::IntRect(334, 318, 64, 64));
    EXPECT_EQ(row.cells[3], sf::IntRect(334 + 3 * 76, 318, 64, 64));

    // Eight at up to 16: four columns of two rows allow 14 (three columns only 12).
    const PoseTiles eight = layoutPoseTiles(8, {16, 16}, canvas, 16);
    EXPECT_EQ(eight.zoom, 14);
    EXPECT_EQ(eight.columns, 4);
    // Tiles fill row by row: with four columns, index 5 is the second tile of the second row,
    // straight below index 1. One row down is the tile, its label and the gap: 224 + 20 + 12 = 256
    // pixels.
    EXPECT_EQ(eight.cells[5].left, eight.cells[1].left);
    EXPECT_EQ(eight.cells[5].top, eight.cells[1].top + 14 * 16 + 20 + 12);

    // Too big for the canvas even at zoom 1: shrunk by the least whole step at which they fit
    // (a half is still too tall for two rows or too wide for three columns), not overlapping.
    const PoseTiles big = layoutPoseTiles(3, {900, 700}, canvas, 8);
    EXPECT_EQ(big.zoom, 1);
    EXPECT_EQ(big.shrink, 3);
    EXPECT_EQ(big.columns, 3);
    ASSERT_EQ(big.cells.size(), 3u);
    EXPECT_EQ(big.cells[0].width, 300);
    // Shrunk sizes round up, so that no part of a pose is cut off: 700 / 3 is 233.3 and takes 234
    // pixels.
    EXPECT_EQ(big.cells[0].height, 234);
    // The point tested is the last pixel of the label's bottom right corner. SFML's contains()
    // leaves out the right and bottom edges, hence the - 1 across and the 19 below the tile for a
    // strip of 20.
    for (const sf::IntRect& tile : big.cells)
        EXPECT_TRUE(sf::IntRect(0, 0, 960, 720)
                        .contains(tile.left + tile.width - 1, tile.top + tile.height + 19));
    EXPECT_EQ(row.shrink, 1);
    EXPECT_TRUE(layoutPoseTiles(0, {16, 16}, canvas, 8).cells.empty());
    EXPECT_TRUE(layoutPoseTiles(3, {0, 16}, canvas, 8).cells.empty());

    // The points sit on the borders of the first tile: its top left pixel, then the last pixel of
    // its label, then the first column of the gap, where no tile is hit and the answer is -1.
    EXPECT_EQ(tileAt(row, {334, 318}), 0);
    EXPECT_EQ(tileAt(row, {334 + 63, 318 + 64 + 19}), 0) << "the label belongs to the tile";
    EXPECT_EQ(tileAt(row, {334 + 64, 330}), -1) << "the gap between tiles";
    EXPECT_EQ(tileAt(row, {334 + 76 * 2 + 10, 330}), 2);
    EXPECT_EQ(tileAt(row, {10, 10}), -1);
}

TEST(ViewGeometry, TheViewIsDividedInWholePixelsUpToSixteenAndInRealsAbove)
{
    struct Case
    {
        int zoom;
        sf::Vector2u area;
        sf::Vector2f view;
    };
    // At zoom 7, 960 / 7 = 137.1 and 720 / 7 = 102.9 both drop their fraction. At 45 the fraction
    // of 960 / 45 is kept, since rounding 21.3 down would lose a visible part of the canvas. Zoom
    // 0 counts as 1.
    for (const Case& c : std::vector<Case>{{7, {960, 720}, {137.f, 102.f}},
                                           {16, {960, 720}, {60.f, 45.f}},
                                           {45, {960, 720}, {960.f / 45.f, 16.f}},
                                           {64, {960, 720}, {15.f, 11.25f}},
                                           {4, {1280, 880}, {320.f, 220.f}},
                                           {0, {960, 720}, {960.f, 720.f}}})
    {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(viewSizeFor(c.zoom, c.area), c.view);
    }
}

TEST(ViewGeometry, APanKeepsSomeOfTheFrameOnTheCanvas)
{
    struct Case
    {
        sf::Vector2f pan;
        sf::Vector2i frame;
        int zoom;
        sf::Vector2f kept;
    };
    // A 16-pixel frame at zoom 4 on 960 x 720: it may move (480 + 32 - 1) / 4 across and
    // (360 + 32 - 1) / 4 down either way.
    for (const Case& c :
         std::vector<Case>{{{10.f, -20.f}, {16, 16}, 4, {10.f, -20.f}},
                           {{500.f, 0.f}, {16, 16}, 4, {127.75f, 0.f}},
                           {{-500.f, -500.f}, {16, 16}, 4, {-127.75f, -97.75f}},
                           {{3.f, 3.f}, {16, 16}, 64, {3.f, 3.f}},
                           {{100.f, 0.f}, {16, 16}, 64, {(480.f + 511.f) / 64.f, 0.f}},
                           {{40.f, 0.f}, {0, 0}, 1, {40.f, 0.f}}})
    {
        SCOPED_TRACE(testing::Message() << c.pan.x << ", " << c.pan.y << " at " << c.zoom);
        EXPECT_EQ(clampPan(c.pan, c.frame, c.zoom, {960, 720}), c.kept);
    }
}

TEST(ViewGeometry, AFrameFitsTheSquareByWholeZoomsOrByWholeShrinks)
{
    struct Case
    {
        sf::Vector2i frame;
        int side;
        float expected;
    };
    // Enlarging rounds the factor down, 192 / 48 = 4, while shrinking rounds the divisor up: 819 /
    // 192 is 4.3, so the frame is divided by 5. One pixel too many is enough for the next step, as
    // 193 goes to a half and 385 to a third. An empty frame or square leaves the scale at 1.
    for (const Case& c : std::vector<Case>{{{16, 16}, 192, 12.f},
                                           {{32, 48}, 192, 4.f},
                                           {{192, 10}, 192, 1.f},
                                           {{193, 10}, 192, 0.5f},
                                           {{512, 819}, 192, 0.2f},
                                           {{384, 384}, 192, 0.5f},
                                           {{385, 100}, 192, 1.f / 3.f},
                                           {{0, 16}, 192, 1.f},
                                           {{16, 16}, 0, 1.f}})
    {
        SCOPED_TRACE(testing::Message() << c.frame.x << " x " << c.frame.y << " in " << c.side);
        EXPECT_FLOAT_EQ(fitScaleInSquare(c.frame, c.side), c.expected);
        // A square of side 0 is left out because its scale of 1 cannot make a frame fit. For the
        // others the longer side, once scaled, must stay within the square, give or take float
        // rounding.
        if (c.frame.x > 0 && c.side > 0)
        {
            EXPECT_LE(static_cast<float>(std::max(c.frame.x, c.frame.y)) * c.expected,
                      static_cast<float>(c.side) + 0.001f);
        }
    }
}
