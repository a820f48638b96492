#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quelvo
{

// The arithmetic of looking closely at a sheet: frame stepping, the fit zoom
// and its range, and the all-poses grid. No drawing here; which entry a pose
// shows is PoseClock's.

/// The lowest zoom level, and the top of the range for cells that are not
/// small (where it has always been).
constexpr int scBaseMinZoomLevel = 1;
constexpr int scBaseMaxZoomLevel = 8;
/// The top of the range for frames small enough to fill the canvas beyond
/// the base range: a tiny frame can be looked at pixel by pixel.
constexpr int scWideMaxZoomLevel = 64;
/// Up to this zoom the view's size is the canvas's divided in integers, as
/// it always was; above it, in reals, so that a sheet pixel stays square.
constexpr int scWholeDivisionZoomLevel = 16;

/// `frame` moved by `delta` within a pose of `count` frames, wrapping at
/// either end. 0 without frames.
int wrapFrame(int frame, int delta, std::size_t count);

/// The largest integer zoom level at which a cell of `cell` pixels fits into
/// `area`, within 1..scWideMaxZoomLevel; 1 for a cell that does not fit at
/// all, and for an empty cell.
int fitZoomLevel(const sf::Vector2i& cell, const sf::Vector2u& area);

/// The top of the zoom range for a cell of `cell` pixels on `area`: the fit
/// zoom when it passes scBaseMaxZoomLevel (so small cells can fill the
/// canvas), else scBaseMaxZoomLevel.
int maxZoomLevelFor(const sf::Vector2i& cell, const sf::Vector2u& area);

/// The scale at which a frame of `frame` pixels shows whole in a square of
/// `side` pixels: the largest whole zoom when it fits at 1, else the largest
/// 1/n at which it fits, so that a big frame shrinks by whole steps. 1 for an
/// empty frame or square.
float fitScaleInSquare(const sf::Vector2i& frame, int side);

/// The width the control panel takes at the window's right edge, margins
/// included; the canvas has the rest.
constexpr unsigned int scPanelAreaWidth = 320;

/// The canvas's size in a window of `window` pixels: all the width left of
/// the panel's area and the whole height, at least one pixel each way.
sf::Vector2u canvasSizeIn(const sf::Vector2u& window);

/// The size of the canvas view (in sheet pixels) at `zoom` on `area`.
sf::Vector2f viewSizeFor(int zoom, const sf::Vector2u& area);

/// `pan` (how far the frame's centre is moved from the canvas centre, in
/// sheet pixels) kept so that some of a `frame`-sized frame stays on an
/// `area` canvas at `zoom`: at most half the canvas plus half the frame,
/// less one screen pixel, either way.
sf::Vector2f clampPan(const sf::Vector2f& pan, const sf::Vector2i& frame, int zoom,
                      const sf::Vector2u& area);

/// Where the all-poses view puts each pose: a grid of tiles, each a cell at
/// `zoom` with a label strip under it, centred on the canvas.
struct PoseTiles
{
    /// Each tile's cell area in canvas pixels (label strip below it).
    std::vector<sf::IntRect> cells;
    int zoom = 1;
    /// Above 1 when the frames do not fit at zoom 1: they show at 1/shrink.
    int shrink = 1;
    int columns = 0;
    int labelHeight = 0;
};

/// Lays out `count` tiles of a `cell`-sized frame over `area`: the column
/// count that allows the largest integer zoom (at most `maxZoom`, at least 1,
/// the most columns on ties), `gap` pixels between tiles and around them,
/// `labelHeight` pixels of label under each cell. Frames too big at zoom 1
/// shrink to 1/n, the least n at which the tiles fit. An empty cell or no
/// poses give no tiles.
PoseTiles layoutPoseTiles(std::size_t count, const sf::Vector2i& cell, const sf::Vector2u& area,
                          int maxZoom, int labelHeight = 20, int gap = 12);

/// The tile whose cell or label holds canvas pixel `point`, or -1.
int tileAt(const PoseTiles& tiles, const sf::Vector2i& point);

} // namespace quelvo
