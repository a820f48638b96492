/*
 * Explains in one sentence why a style's grid suits a sheet badly, or returns an empty text.
 * badCutNote() first looks for pixels left over by the grid, and only when there are none does it
 * scan the pose's cells for one without visible pixels.
 */
#include "animator/model/SheetFit.hpp"

#include "animator/model/GridGuess.hpp"

#include <algorithm>
#include <set>

namespace quelvo
{

namespace
{

// True when the grid's cell `cell` holds no pixel that is not transparent.
bool isEmptyCell(const sf::Vector2i& grid, int cell, const sf::Vector2u& size,
                 const std::uint8_t* pixels)
{
    // Both grid sides must be at least 1 here, which badCutNote() ensures before calling. On a 64
    // x 32 sheet with a 4 x 2 grid, cell 5 is column 1, row 1, so x and y both run from 16 to 31.
    const unsigned int width = size.x / static_cast<unsigned int>(grid.x);
    const unsigned int height = size.y / static_cast<unsigned int>(grid.y);
    const auto column = static_cast<unsigned int>(cell % grid.x);
    const auto row = static_cast<unsigned int>(cell / grid.x);
    if (row >= static_cast<unsigned int>(grid.y) || width == 0 || height == 0)
        return true;
    // Without pixels a cell inside the grid can't be judged, so it counts as filled.
    if (!pixels)
        return false;
    for (unsigned int y = row * height; y < (row + 1) * height; ++y)
    {
        const std::uint8_t* line = pixels + (static_cast<std::size_t>(y) * size.x) * 4;
        for (unsigned int x = column * width; x < (column + 1) * width; ++x)
        {
            // Byte 3 of each RGBA pixel is alpha; colour under zero alpha doesn't count.
            if (line[x * 4 + 3] != 0)
                return false;
        }
    }
    return true;
}

} // namespace

std::string badCutNote(const std::string& sheet, const std::string& style, const sf::Vector2i& grid,
                       const std::vector<int>& cells, const sf::Vector2u& size,
                       const std::uint8_t* pixels)
{
    if (sheet.empty() || size.x == 0 || size.y == 0 || grid.x < 1 || grid.y < 1)
        return "";
    const std::string start = "No style claims " + sheet + "; " + style + "'s " +
                              std::to_string(grid.x) + " x " + std::to_string(grid.y) + " grid ";
    const sf::Vector2u left = gridRemainder(size, grid);
    if (left.x != 0 || left.y != 0)
        return start + "does not divide its " + std::to_string(size.x) + " x " +
               std::to_string(size.y) + " px (" + std::to_string(left.x) + " x " +
               std::to_string(left.y) + " px left over).";
    // A pose often repeats cells, and the set has each scanned only once.
    const std::set<int> distinct(cells.begin(), cells.end());
    // The negative test must come first, as isEmptyCell() converts column and row to unsigned.
    const bool empty =
        std::any_of(distinct.begin(), distinct.end(),
                    [&](int cell) { return cell < 0 || isEmptyCell(grid, cell, size, pixels); });
    return empty ? start + "shows empty cells of it." : "";
}

} // namespace quelvo
