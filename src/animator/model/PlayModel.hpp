#pragma once

#include "animator/model/PoseMarks.hpp"
#include "animator/model/PoseTiming.hpp"
#include "animator/model/StyleFrames.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace quelvo
{

// What plays, read once from the layouts and the sheets' own descriptions:
// every tool (playback, onion skin, all poses, the Sheet view, the export)
// works on this model, never on the documents, so a grid style and an
// imported one behave alike.

/// One pose as it plays: its entries (frame numbers of its style), how long
/// each shows when it is timed, the order and how often it plays.
struct PlayedPose
{
    std::string name;
    /// The frame number of each entry; filled whenever the pose can be read,
    /// even when its timing or its style keeps it from playing.
    std::vector<int> cells;
    /// True when its own durations time it rather than Frame Speed.
    bool timed = false;
    /// Milliseconds per entry when timed.
    std::vector<double> durations;
    bool loop = true;
    /// How many times a pose that does not loop plays before it stops.
    std::size_t repeat = 1;
    Direction direction = Direction::Forward;
    /// Its pivots and boxes (its style's pivot when it gives none).
    PoseMarks marks;
    /// Why it cannot be played, as the panel says it; empty when it can.
    std::string problem;

    bool playable() const { return problem.empty() && !cells.empty(); }
};

/// One style as it plays: where its frames lie and its poses by name.
struct PlayedStyle
{
    std::string name;
    /// Why the style cannot be read, as the panel says it; empty when it can
    /// (its poses are then read too).
    std::string problem;
    /// True for a style that lists its frames (a sheet's description), false
    /// for a grid.
    bool listsFrames = false;
    sf::Vector2i grid;
    std::vector<FrameRect> rects;
    /// In name order, as the panel lists them.
    std::vector<PlayedPose> poses;
    /// True when it can be chosen by an opened sheet ("sheets" or "image").
    bool claimsSheets = false;

    /// Frame `cell` on a sheet of `sheetSize` pixels: a grid's cell (past the
    /// grid it lies outside the sheet), or a listed frame (empty past the
    /// list). Empty for a grid without cells.
    FrameRect frame(int cell, const sf::Vector2u& sheetSize) const;

    /// The frame of entry `entry` of `pose` (which must have it).
    FrameRect frameOfEntry(const PlayedPose& pose, std::size_t entry,
                           const sf::Vector2u& sheetSize) const
    {
        return frame(pose.cells[entry], sheetSize);
    }

    /// Every frame's rectangle on the sheet, by number (a grid's row by row,
    /// at most 65536); empty for a style that cannot be read or a grid
    /// without cells.
    std::vector<sf::IntRect> cellRects(const sf::Vector2u& sheetSize) const;

    /// The pose named `name`, or null.
    const PlayedPose* pose(const std::string& name) const;
};

/// Every style that plays, in name order.
struct PlayModel
{
    std::vector<PlayedStyle> styles;

    /// The style named `name`, or null.
    const PlayedStyle* style(const std::string& name) const;
};

/// The model of `played` (an object of styles: grids and styles listing
/// their frames). Every problem the panel shows for a style or a pose is
/// found here, so nothing later reads past one. Throws the JSON library's
/// type error when `played` is not an object.
PlayModel buildPlayModel(const nlohmann::json& played);

} // namespace quelvo
