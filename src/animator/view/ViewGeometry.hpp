#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quelvo
{

// The arithmetic of looking closely at a sheet: frame stepping, the fit zoom
// and its range, and the all-poses grid with its one clock. No drawing here.

/// The lowest zoom level, and the top of the range for cells that are not
/// small (where it has always been).
constexpr int scBaseMinZoomLevel = 1;
constexpr int scBaseMaxZoomLevel = 8;
/// The top of the range for cells small enough to fit the canvas beyond it.
constexpr int scWideMaxZoomLevel = 16;

/// `frame` moved by `delta` within a pose of `count` frames, wrapping at
/// either end. 0 without frames.
int wrapFrame(int frame, int delta, std::size_t count);

/// The frames the onion skin shows around `frame` of a pose of `count`
/// frames: the previous and the next, wrapping when the pose loops; -1 where
/// there is none (before the first or after the last frame of a pose that
/// does not loop, and for a pose of fewer than two frames).
sf::Vector2i onionFrames(int frame, std::size_t count, bool loop);

/// The largest integer zoom level at which a cell of `cell` pixels fits into
/// `area`, within 1..scWideMaxZoomLevel; 1 for a cell that does not fit at
/// all, and for an empty cell.
int fitZoomLevel(const sf::Vector2i& cell, const sf::Vector2u& area);

/// The top of the zoom range for a cell of `cell` pixels on `area`: the fit
/// zoom when it passes scBaseMaxZoomLevel (so small cells can fill the
/// canvas), else scBaseMaxZoomLevel.
int maxZoomLevelFor(const sf::Vector2i& cell, const sf::Vector2u& area);

/// The frame a pose of `count` frames shows after `ticks` frame steps from
/// its start: wrapping when it loops, stopping on its last frame when not.
/// 0 without frames or for negative ticks.
int poseFrameAt(std::int64_t ticks, std::size_t count, bool loop);

/// Where the all-poses view puts each pose: a grid of tiles, each a cell at
/// `zoom` with a label strip under it, centred on the canvas.
struct PoseTiles
{
    /// Each tile's cell area in canvas pixels (label strip below it).
    std::vector<sf::IntRect> cells;
    int zoom = 1;
    int columns = 0;
    int labelHeight = 0;
};

/// Lays out `count` tiles of a `cell`-sized cell over `area`: the column
/// count that allows the largest integer zoom (at most `maxZoom`, at least 1,
/// the most columns on ties), `gap` pixels between tiles and around them,
/// `labelHeight` pixels of label under each cell. An empty cell or no poses
/// give no tiles.
PoseTiles layoutPoseTiles(std::size_t count, const sf::Vector2i& cell, const sf::Vector2u& area,
                          int maxZoom, int labelHeight = 20, int gap = 12);

/// The tile whose cell or label holds canvas pixel `point`, or -1.
int tileAt(const PoseTiles& tiles, const sf::Vector2i& point);

/// One clock for many poses: counts frame steps at a speed in frames per
/// second, by the frame clock's rules (at most one step per update, the rest
/// of the time kept; 0 stands still; a negative speed steps every update).
class AllPosesClock
{
public:
    /// Gathers `dt` and steps when a frame interval has gathered.
    void update(sf::Time dt, int frameSpeed);

    /// Sets the step count (at least 0) and drops the gathered time.
    void setTicks(std::int64_t ticks);

    std::int64_t ticks() const { return mTicks; }

private:
    std::int64_t mTicks = 0;
    float mFrameTime = 0.f;
};

} // namespace quelvo
