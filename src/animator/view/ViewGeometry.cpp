/*
 * Does the canvas's arithmetic: stepping through frames, choosing zooms and scales, limiting the
 * pan and laying out a pose's frames as tiles. Nothing here keeps state; results follow from the
 * arguments and named constants. layoutPoseTiles() has bestColumns() search for the column count,
 * shrinks the frames when even zoom 1 is too big, and then places the tiles; tileAt() reads that
 * layout back for a point.
 */
#include "animator/view/ViewGeometry.hpp"

#include <algorithm>
#include <climits>

namespace quelvo
{

int wrapFrame(int frame, int delta, std::size_t count)
{
    if (count == 0)
        return 0;
    // The sum is made in long long so it cannot overflow, and the count is capped so the result
    // fits an int. % keeps the sign of its left side: frame 0 of 8 stepped by -1 gives -1, then 7.
    const auto n = static_cast<long long>(std::min<std::size_t>(count, INT_MAX));
    const long long moved = (static_cast<long long>(frame) + delta) % n;
    return static_cast<int>(moved < 0 ? moved + n : moved);
}

int fitZoomLevel(const sf::Vector2i& cell, const sf::Vector2u& area)
{
    if (cell.x <= 0 || cell.y <= 0)
        return scBaseMinZoomLevel;
    // A 32 x 48 cell in 960 x 720 fits 30 times across and 15 down, so 15 goes into the clamp.
    const long long across = static_cast<long long>(area.x) / cell.x;
    const long long down = static_cast<long long>(area.y) / cell.y;
    return static_cast<int>(
        std::clamp<long long>(std::min(across, down), scBaseMinZoomLevel, scWideMaxZoomLevel));
}

int maxZoomLevelFor(const sf::Vector2i& cell, const sf::Vector2u& area)
{
    // Never below the fitting zoom, so a small cell that fits beyond the usual maximum can still
    // be zoomed that far.
    return std::max(scBaseMaxZoomLevel, fitZoomLevel(cell, area));
}

float fitScaleInSquare(const sf::Vector2i& frame, int side)
{
    if (frame.x <= 0 || frame.y <= 0 || side <= 0)
        return 1.f;
    const int longest = std::max(frame.x, frame.y);
    // Scales are whole numbers or 1/n: in a side of 192, a longest side of 64 gives 3 and one of
    // 300 gives 1/2.
    if (longest <= side)
        return static_cast<float>(side / longest);
    // Rounded up: 1/n must fit, not come close.
    const int shrink = longest / side + (longest % side != 0 ? 1 : 0);
    return 1.f / static_cast<float>(shrink);
}

sf::Vector2u canvasSizeIn(const sf::Vector2u& window)
{
    // Sizes are unsigned, so subtracting from a narrower window would wrap to a huge width.
    return {window.x > scPanelAreaWidth ? window.x - scPanelAreaWidth : 1u, std::max(window.y, 1u)};
}

sf::Vector2f viewSizeFor(int zoom, const sf::Vector2u& area)
{
    const int z = std::max(zoom, scBaseMinZoomLevel);
    // Up to this level the size is cut to whole pixels (961 / 2 becomes 480); beyond it the
    // fraction is kept.
    if (z <= scWholeDivisionZoomLevel)
        return {static_cast<float>(static_cast<int>(area.x) / z),
                static_cast<float>(static_cast<int>(area.y) / z)};
    return {static_cast<float>(area.x) / static_cast<float>(z),
            static_cast<float>(area.y) / static_cast<float>(z)};
}

sf::Vector2f clampPan(const sf::Vector2f& pan, const sf::Vector2i& frame, int zoom,
                      const sf::Vector2u& area)
{
    const float z = static_cast<float>(std::max(zoom, scBaseMinZoomLevel));
    const auto limit = [z](unsigned int side, int frameSide)
    {
        // In screen pixels, half the canvas plus half the zoomed frame, less 1, so a centred frame
        // pushed to the limit still overlaps the canvas by a pixel. For 960, a frame side of 64
        // and zoom 4 that is 607, or 151.75 after dividing by the zoom. The minimum of 0 below
        // keeps the clamp's bounds in order.
        const float screen =
            (static_cast<float>(side) + static_cast<float>(std::max(frameSide, 0)) * z) * 0.5f -
            1.f;
        return std::max(screen, 0.f) / z;
    };
    const float x = limit(area.x, frame.x);
    const float y = limit(area.y, frame.y);
    return {std::clamp(pan.x, -x, x), std::clamp(pan.y, -y, y)};
}

namespace
{

struct TileFit
{
    // Low enough that the first column count is taken even when its zoom is negative.
    long long zoom = LLONG_MIN;
    long long columns = 1;
};

// The count of columns that allows the largest integer zoom (at most
// `maxZoom`; below 1 when the cells do not fit at 1), the most columns on ties.
TileFit bestColumns(std::size_t count, long long cellWidth, long long cellHeight,
                    const sf::Vector2u& area, int maxZoom, int labelHeight, int gap)
{
    // Past the canvas's width in tiles, more columns only shrink them.
    const long long width = area.x;
    const long long height = area.y;
    // The area must be at least 1 wide, or the clamp's bounds would cross; sizes from
    // canvasSizeIn() are.
    const long long most = std::clamp<long long>(static_cast<long long>(count), 1, width);
    TileFit best;
    for (long long columns = 1; columns <= most; ++columns)
    {
        const long long rows = (static_cast<long long>(count) + columns - 1) / columns;
        // Gaps lie around the tiles as well as between them, hence columns + 1. Five 32 x 32 cells
        // in 200 x 100 with gap 4 and labels of 10 reach zoom 1 with 3, 4 or 5 columns, so 5 is
        // taken.
        const long long across = (width - (columns + 1) * gap) / (columns * cellWidth);
        const long long down =
            (height - (rows + 1) * gap - rows * labelHeight) / (rows * cellHeight);
        const long long zoom = std::min<long long>({across, down, maxZoom});
        // On a tie the later count of columns wins: fewer rows.
        if (zoom >= best.zoom)
            best = {zoom, columns};
    }
    return best;
}

long long ceilDiv(long long a, long long b)
{
    return (a + b - 1) / b;
}

} // namespace

PoseTiles layoutPoseTiles(std::size_t count, const sf::Vector2i& cell, const sf::Vector2u& area,
                          int maxZoom, int labelHeight, int gap)
{
    PoseTiles tiles;
    tiles.labelHeight = labelHeight;
    if (count == 0 || cell.x <= 0 || cell.y <= 0)
        return tiles;
    long long shownWidth = cell.x;
    long long shownHeight = cell.y;
    TileFit best = bestColumns(count, shownWidth, shownHeight, area, maxZoom, labelHeight, gap);
    // Too big at zoom 1: the frames shrink by whole steps until the tiles fit
    // (or are a pixel each) rather than overlap.
    long long shrink = 1;
    while (best.zoom < 1 && (shownWidth > 1 || shownHeight > 1))
    {
        ++shrink;
        // Taken from the original cell each time and rounded up, so no side falls to 0. The loop
        // ends at the latest when shrink reaches the longer side. The zoom limit passed is 1,
        // since a shrunk frame is not enlarged again.
        shownWidth = ceilDiv(cell.x, shrink);
        shownHeight = ceilDiv(cell.y, shrink);
        best = bestColumns(count, shownWidth, shownHeight, area, 1, labelHeight, gap);
    }
    const long long zoom = std::max<long long>(best.zoom, 1);
    const long long width = area.x;
    const long long height = area.y;
    const long long rows = (static_cast<long long>(count) + best.columns - 1) / best.columns;
    const long long tileWidth = shownWidth * zoom;
    const long long tileHeight = shownHeight * zoom + labelHeight;
    // Centres the whole block: five 32 x 32 tiles in one row, gap 4 and labels of 10, in 200 x 100
    // start at (200 - 176) / 2 = 12 and (100 - 42) / 2 = 29.
    const long long left = (width - (best.columns * tileWidth + (best.columns - 1) * gap)) / 2;
    const long long top = (height - (rows * tileHeight + (rows - 1) * gap)) / 2;
    tiles.zoom = static_cast<int>(zoom);
    tiles.shrink = static_cast<int>(shrink);
    tiles.columns = static_cast<int>(best.columns);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto column = static_cast<long long>(i) % best.columns;
        const auto row = static_cast<long long>(i) / best.columns;
        // The stored rectangle is the picture alone; the label strip under it counts in the row
        // step, and tileAt() adds it back.
        tiles.cells.emplace_back(static_cast<int>(left + column * (tileWidth + gap)),
                                 static_cast<int>(top + row * (tileHeight + gap)),
                                 static_cast<int>(tileWidth), static_cast<int>(shownHeight * zoom));
    }
    return tiles;
}

int tileAt(const PoseTiles& tiles, const sf::Vector2i& point)
{
    for (std::size_t i = 0; i < tiles.cells.size(); ++i)
    {
        sf::IntRect tile = tiles.cells[i];
        tile.height += tiles.labelHeight;
        if (tile.contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace quelvo
