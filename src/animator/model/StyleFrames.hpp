#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quelvo
{

// Where a style's frames lie on the sheet. A grid style cuts the sheet into
// "cols" x "rows" equal cells; a style read from a sheet's own description
// lists each frame's rectangle in "rects" instead, and its poses number those.
// Such a style also names the sheet it describes ("image"), the file it came
// from ("source"), and, when that file could not be read, why
// ("importProblem").

/// One frame as the canvas shows it: the pixels of `source`, drawn upright
/// (a `rotated` frame lies in the sheet turned a quarter clockwise, so that
/// `source` is `upright` with its sides swapped), placed at `offset` in a
/// frame of `size` pixels whose centre is the canvas centre. For a grid cell
/// the offset is zero and the size the cell's.
struct FrameRect
{
    sf::IntRect source;
    sf::Vector2i offset;
    sf::Vector2i size;
    bool rotated = false;

    /// The drawn image's size: `source`'s, with the sides swapped when rotated.
    sf::Vector2i upright() const
    {
        return rotated ? sf::Vector2i(source.height, source.width)
                       : sf::Vector2i(source.width, source.height);
    }

    bool operator==(const FrameRect& other) const
    {
        return source == other.source && offset == other.offset && size == other.size &&
               rotated == other.rotated;
    }
};

/// A grid cell as a frame: upright, untrimmed, its whole size its own.
inline FrameRect cellFrame(const sf::IntRect& cell)
{
    return {cell, {0, 0}, {cell.width, cell.height}, false};
}

/// True when the style lists its frames' rectangles ("rects").
bool hasFrameRects(const nlohmann::json& style);

/// One entry of "rects" as written: {"x", "y", "w", "h"} with the optional
/// "offsetX", "offsetY", "width", "height" (the untrimmed frame) and "rotated".
nlohmann::json frameRectJson(const FrameRect& frame);

/// What keeps a style that lists rectangles from being read: its
/// "importProblem", or "rects" not an array of such objects, or "poses"
/// missing or not an object. Names the style; empty when it can be read.
std::string frameRectsProblem(const std::string& name, const nlohmann::json& style);

/// Frame `cell` of a style (grid or rectangles) on a sheet of `sheetSize`
/// pixels; a cell past the rectangles is empty. The style must have passed
/// its checks and, for a grid, have at least one cell each way.
FrameRect frameOf(const nlohmann::json& style, const sf::Vector2u& sheetSize, int cell);

/// What keeps a style's "sheets" from being used: not a string. Names the
/// style and the key; empty when it has none or it is a string.
std::string sheetsProblem(const std::string& name, const nlohmann::json& style);

/// True when the style claims the sheet `name`: it describes that very sheet
/// ("image"), or its "sheets" filter text (the file filter's rules) has a term
/// and lets the name through.
bool claimsSheet(const nlohmann::json& style, const std::string& name);

} // namespace quelvo
