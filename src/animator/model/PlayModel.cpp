/*
 * Turns the JSON of the styles into structs that can be played without reading JSON again.
 * buildPlayModel reads each style, readStyle each of its poses, and the checks run before the
 * values they cover are converted. The first problem found stops the reading there and stays in
 * the struct, so a faulty style or pose is still listed, with what was read before it. PlayedStyle
 * then turns cell numbers into rectangles, from its grid or its listed frames.
 */
#include "animator/model/PlayModel.hpp"

#include "animator/model/SheetLayout.hpp"

#include <algorithm>

namespace quelvo
{

namespace
{

// Why the style `name` cannot be read, whichever way it lists its frames.
std::string styleNote(const std::string& name, const nlohmann::json& style)
{
    if (hasFrameRects(style))
        return frameRectsProblem(name, style);
    // The sheets are looked at only when the style itself has no problem, so one message is shown
    // at a time.
    std::string problem = styleProblem(name, style);
    return problem.empty() ? sheetsProblem(name, style) : problem;
}

PlayedPose readPose(const PlayedStyle& style, const nlohmann::json& styleValue,
                    const std::string& name, const nlohmann::json& value)
{
    PlayedPose pose;
    pose.name = name;
    pose.problem = poseProblem(style.name, name, value);
    if (!pose.problem.empty())
        return pose;
    const std::size_t count = frameCountOf(value);
    for (std::size_t i = 0; i < count; ++i)
        pose.cells.push_back(cellOf(value, i));
    // Cells and loop are read before the timing and marks are checked. A pose that fails either
    // check keeps them, while its marks, direction and durations stay at their defaults.
    pose.loop = loopsOf(value);
    pose.problem = timingProblem(style.name + "/" + name, value);
    if (!pose.problem.empty())
        return pose;
    // The style's value goes along because a pose without a pivot of its own takes the style's.
    pose.problem = marksProblem(style.name + "/" + name, style.name, styleValue, value);
    if (!pose.problem.empty())
        return pose;
    pose.marks = marksOf(styleValue, value);
    pose.direction = directionOf(value);
    pose.timed = isTimed(value);
    // An untimed pose leaves `durations` empty, so they may be indexed only when `timed` is set.
    for (std::size_t i = 0; pose.timed && i < count; ++i)
        pose.durations.push_back(durationOf(value, i));
    const auto repeat = value.find("repeat");
    if (repeat != value.end())
        pose.repeat = static_cast<std::size_t>(repeat->get<double>());
    // Checked last, so the pose is fully read even though it cannot play. A style that lists its
    // frames has no grid to check.
    if (!style.listsFrames && (style.grid.x < 1 || style.grid.y < 1))
        pose.problem = "This style's grid has no cells.";
    else if (count == 0)
        pose.problem = "This pose has no frames.";
    return pose;
}

PlayedStyle readStyle(const std::string& name, const nlohmann::json& value)
{
    PlayedStyle style;
    style.name = name;
    style.listsFrames = hasFrameRects(value);
    // Set before the check below, so a style with a problem still tells whether it claims sheets.
    style.claimsSheets = value.is_object() && (value.contains("sheets") || value.contains("image"));
    style.problem = styleNote(name, value);
    if (!style.problem.empty())
        return style;
    if (style.listsFrames)
    {
        for (std::size_t i = 0; i < value.at("rects").size(); ++i)
            style.rects.push_back(frameOf(value, {}, static_cast<int>(i)));
    }
    else
    {
        style.grid = gridOf(value);
    }
    const nlohmann::json& poses = value.at("poses");
    for (const std::string& pose : keysOf(poses))
        style.poses.push_back(readPose(style, value, pose, poses.at(pose)));
    return style;
}

} // namespace

FrameRect PlayedStyle::frame(int cell, const sf::Vector2u& sheetSize) const
{
    FrameRect frame;
    if (listsFrames)
    {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (cell >= 0 && static_cast<std::size_t>(cell) < rects.size())
            frame = rects[static_cast<std::size_t>(cell)];
        return frame;
    }
    if (grid.x < 1 || grid.y < 1)
        return frame;
    frame.source = cellRect(sheetSize, grid, cell);
    frame.size = {frame.source.width, frame.source.height};
    return frame;
}

std::vector<sf::IntRect> PlayedStyle::cellRects(const sf::Vector2u& sheetSize) const
{
    std::vector<sf::IntRect> cells;
    if (!problem.empty())
        return cells;
    if (listsFrames)
    {
        for (const FrameRect& rect : rects)
            cells.push_back(rect.source);
        return cells;
    }
    // A grid finer than this shows nothing worth outlining.
    constexpr long long scMaxCells = 65536;
    // Multiplied in 64 bits because a grid of 50000 by 50000 would overflow an int. Past this test
    // the product is at most 65536, so the int arithmetic in the loop below is fine.
    if (grid.x < 1 || grid.y < 1 || static_cast<long long>(grid.x) * grid.y > scMaxCells)
        return cells;
    for (int cell = 0; cell < grid.x * grid.y; ++cell)
        cells.push_back(cellRect(sheetSize, grid, cell));
    return cells;
}

// The pointer leads into `poses` and lasts only until that vector is changed or destroyed.
const PlayedPose* PlayedStyle::pose(const std::string& name) const
{
    const auto found = std::find_if(poses.begin(), poses.end(),
                                    [&](const PlayedPose& pose) { return pose.name == name; });
    return found == poses.end() ? nullptr : &*found;
}

const PlayedStyle* PlayModel::style(const std::string& name) const
{
    const auto found = std::find_if(styles.begin(), styles.end(),
                                    [&](const PlayedStyle& style) { return style.name == name; });
    return found == styles.end() ? nullptr : &*found;
}

PlayModel buildPlayModel(const nlohmann::json& played)
{
    PlayModel model;
    for (const std::string& name : keysOf(played))
        model.styles.push_back(readStyle(name, played.at(name)));
    return model;
}

} // namespace quelvo
