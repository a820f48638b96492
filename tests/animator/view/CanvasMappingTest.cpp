/*
 * Checks the mapping between window points and the pixels of a frame drawn on the canvas, in both
 * directions. Each test describes the drawing as a CanvasGeometry, built from zoom, frame size,
 * position and pan, and passes it with a point or a rectangle to the function tested. One
 * direction refuses points that are off the frame or the canvas, and its dragging variant clamps
 * them to the frame instead. A round trip then ties the two directions together, so a change to
 * one of them must be matched in the other.
 */
#include "animator/view/CanvasMapping.hpp"
#include "animator/view/ViewGeometry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quelvo;

namespace
{

const sf::Vector2u scCanvas(960, 720);

// A canvas of 960 x 720 at `zoom` whose frame of `size` has its top-left at
// `topLeft` in the view, the view moved by `pan` sheet pixels (the frame
// moves with it).
CanvasGeometry at(int zoom, sf::Vector2i size, sf::Vector2f topLeft, sf::Vector2f pan = {})
{
    CanvasGeometry geometry;
    geometry.canvas = scCanvas;
    geometry.viewSize = viewSizeFor(zoom, scCanvas);
    // The centre moves against the pan: a pan of 10 to the right puts it at -10, and at zoom 4 the
    // frame is then drawn 40 window pixels further right.
    geometry.viewCentre = -pan;
    geometry.frameTopLeft = topLeft;
    geometry.frameSize = size;
    return geometry;
}

// Takes the geometry by value, so the shared scCentred is left as it was.
CanvasGeometry flipped(CanvasGeometry geometry, bool horizontal, bool vertical)
{
    geometry.flipHorizontal = horizontal;
    geometry.flipVertical = vertical;
    return geometry;
}

// A 16 x 16 frame centred at zoom 4: drawn from (448, 328) to (512, 392).
const CanvasGeometry scCentred = at(4, {16, 16}, {-8.f, -8.f});

} // namespace

TEST(CanvasMapping, AWindowPointFindsTheFramePixelUnderIt)
{
    struct Case
    {
        const char* name;
        CanvasGeometry geometry;
        sf::Vector2i point;
        std::optional<sf::Vector2i> pixel;
    };
    // The canvas centre is (480, 360), so a top-left of -8 at zoom 4 is drawn from 480 - 32 = 448
    // across and 360 - 32 = 328 down. The point (460, 364) is then pixel (12 / 4, 36 / 4) = (3,
    // 9). A mirror counts from the other side, 15 - 3 = 12 across and 15 - 9 = 6 down. The right
    // and bottom edges are exclusive: 511 is still on the frame, 512 is not.
    const std::vector<Case> cases = {
        {"centred at zoom 4", scCentred, {460, 364}, sf::Vector2i(3, 9)},
        {"its first pixel", scCentred, {448, 328}, sf::Vector2i(0, 0)},
        {"its last pixel", scCentred, {511, 391}, sf::Vector2i(15, 15)},
        {"right of it", scCentred, {512, 360}, std::nullopt},
        {"left of it", scCentred, {447, 360}, std::nullopt},
        {"above it", scCentred, {460, 327}, std::nullopt},
        {"panned 10 sheet pixels right",
         at(4, {16, 16}, {-8.f, -8.f}, {10.f, 0.f}),
         {500, 364},
         sf::Vector2i(3, 9)},
        {"panned, where it was",
         at(4, {16, 16}, {-8.f, -8.f}, {10.f, 0.f}),
         {460, 364},
         std::nullopt},
        {"mirrored across", flipped(scCentred, true, false), {460, 364}, sf::Vector2i(12, 9)},
        {"mirrored upside down", flipped(scCentred, false, true), {460, 364}, sf::Vector2i(3, 6)},
        {"both", flipped(scCentred, true, true), {448, 328}, sf::Vector2i(15, 15)},
        {"moved by Align to Pivot", at(4, {16, 16}, {-11.f, -8.f}), {460, 364}, sf::Vector2i(6, 9)},
        {"a trimmed frame counts in its whole frame",
         at(4, {20, 24}, {-10.f, -12.f}),
         {460, 364},
         sf::Vector2i(5, 13)},
        {"deep zoom, a pixel's last column",
         at(40, {16, 16}, {-8.f, -8.f}),
         {199, 40},
         sf::Vector2i(0, 0)},
        {"deep zoom, the next pixel",
         at(40, {16, 16}, {-8.f, -8.f}),
         {200, 40},
         sf::Vector2i(1, 0)},
        {"zoom 7's view is whole pixels: the frame starts at 424",
         at(7, {16, 16}, {-8.f, -8.f}),
         {424, 360},
         sf::Vector2i(0, 8)},
        {"and not at 423", at(7, {16, 16}, {-8.f, -8.f}), {423, 360}, std::nullopt},
        {"off the canvas, though the frame goes on",
         at(4, {400, 16}, {-200.f, -8.f}),
         {965, 360},
         std::nullopt},
        {"all poses or the whole sheet: no frame",
         at(4, {0, 0}, {0.f, 0.f}),
         {480, 360},
         std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(framePixelAt(c.geometry, c.point), c.pixel) << c.name;
    }
}

TEST(CanvasMapping, ADragOffTheFrameKeepsToItsNearestPixel)
{
    struct Case
    {
        const char* name;
        CanvasGeometry geometry;
        sf::Vector2i point;
        std::optional<sf::Vector2i> pixel;
    };
    // Here a point beyond the canvas is clamped, not refused: x 2000 becomes the last column, 15,
    // while y 360 still gives row (360 - 328) / 4 = 8. The clamp happens on the drawn side, so in
    // a mirrored frame the same point gives column 0. Without a frame there is nothing to clamp
    // to.
    const std::vector<Case> cases = {
        {"on it", scCentred, {460, 364}, sf::Vector2i(3, 9)},
        {"above left", scCentred, {0, 0}, sf::Vector2i(0, 0)},
        {"over the panel", scCentred, {2000, 360}, sf::Vector2i(15, 8)},
        {"over the panel, mirrored",
         flipped(scCentred, true, false),
         {2000, 360},
         sf::Vector2i(0, 8)},
        {"no frame", at(4, {0, 0}, {0.f, 0.f}), {480, 360}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(nearestFramePixel(c.geometry, c.point), c.pixel) << c.name;
    }
}

TEST(CanvasMapping, AFrameRectangleIsDrawnWhereItsPixelsAre)
{
    // Mirrored, columns 3 and 4 are drawn where 12 and 11 would be, so the rectangle starts at 448
    // + 11 * 4 = 492 and keeps its width.
    EXPECT_EQ(windowRectOf(scCentred, {3, 9, 2, 1}), sf::FloatRect(460.f, 364.f, 8.f, 4.f));
    EXPECT_EQ(windowRectOf(flipped(scCentred, true, false), {3, 9, 2, 1}),
              sf::FloatRect(492.f, 364.f, 8.f, 4.f));
    // Every pixel's drawn square maps back to it, at any zoom, pan, mirror.
    for (const CanvasGeometry& geometry :
         {scCentred, at(7, {16, 16}, {-8.f, -8.f}, {3.f, -2.f}), at(40, {9, 5}, {-4.f, -2.f}),
          flipped(at(13, {16, 16}, {-11.f, -6.f}), true, true)})
    {
        for (int y = 0; y < geometry.frameSize.y; y += 2)
            for (int x = 0; x < geometry.frameSize.x; x += 3)
            {
                const sf::FloatRect drawn = windowRectOf(geometry, {x, y, 1, 1});
                // The middle of the square is looked up, so cutting the halves off to whole window
                // pixels still leaves the point inside it. The frames chosen here all lie on the
                // canvas, since a point off it would find no pixel.
                const sf::Vector2i centre(static_cast<int>(drawn.left + drawn.width * 0.5f),
                                          static_cast<int>(drawn.top + drawn.height * 0.5f));
                EXPECT_EQ(framePixelAt(geometry, centre), sf::Vector2i(x, y));
            }
    }
}

TEST(CanvasMapping, TwoCornersSpanTheRectangleOfBothPixels)
{
    // Both corner pixels count, in either order: from 3 to 5 is 3 wide and from 2 to 7 is 6 high.
    // One pixel given twice is therefore 1 x 1, not empty.
    EXPECT_EQ(spannedRect({5, 2}, {3, 7}), sf::IntRect(3, 2, 3, 6));
    EXPECT_EQ(spannedRect({3, 7}, {5, 2}), sf::IntRect(3, 2, 3, 6));
    EXPECT_EQ(spannedRect({4, 4}, {4, 4}), sf::IntRect(4, 4, 1, 1));
}
