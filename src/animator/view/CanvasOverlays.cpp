/*
 * Builds the checkerboard, pixel grid, outline and frame as coloured vertices and hands each to
 * the target in a single draw call. Filled shapes go through addQuad; thin lines are line
 * primitives. Nothing here sets a view or keeps state, so coordinates are in the units of the view
 * the caller has set, where one target pixel measures 1 / pixelSize.
 */
#include "animator/view/CanvasOverlays.hpp"

#include <SFML/Graphics/Vertex.hpp>

#include <cmath>
#include <vector>

namespace quelvo
{

// The extern declarations in the header give these external linkage; a const at namespace scope
// would otherwise be local to this file.
const sf::Color scCheckerLight(204, 204, 204);
const sf::Color scCheckerDark(153, 153, 153);

namespace
{

void addQuad(std::vector<sf::Vertex>& vertices, const sf::FloatRect& r, sf::Color color)
{
    const float right = r.left + r.width;
    const float bottom = r.top + r.height;
    // Two separate triangles sharing a diagonal, not a strip, so that quads lying apart can share
    // one vertex list.
    vertices.insert(vertices.end(), {{{r.left, r.top}, color},
                                     {{right, r.top}, color},
                                     {{right, bottom}, color},
                                     {{r.left, r.top}, color},
                                     {{right, bottom}, color},
                                     {{r.left, bottom}, color}});
}

} // namespace

void drawCheckerboard(sf::RenderTarget& target, const sf::FloatRect& area,
                      const sf::Vector2f& anchor)
{
    std::vector<sf::Vertex> vertices;
    addQuad(vertices, area, scCheckerLight);
    const auto square = static_cast<float>(scCheckerSquare);
    // The first square at or left of / above the area, counted from the anchor.
    const float firstColumn = std::floor((area.left - anchor.x) / square);
    // With the anchor at 0 and the area starting at -20, -20 / 8 = -2.5 rounds down to -3, so the
    // first square starts at -24.
    const float firstRow = std::floor((area.top - anchor.y) / square);
    for (float row = firstRow; anchor.y + row * square < area.top + area.height; row += 1.f)
    {
        for (float column = firstColumn; anchor.x + column * square < area.left + area.width;
             column += 1.f)
        {
            // Odd sums are dark, so the square at the anchor (0 + 0) stays light. fmod keeps the
            // sign of its argument: without fabs a sum of -3 would give -1 and be missed.
            if (std::fmod(std::fabs(row + column), 2.f) == 1.f)
                addQuad(vertices,
                        {anchor.x + column * square, anchor.y + row * square, square, square},
                        scCheckerDark);
        }
    }
    target.draw(vertices.data(), vertices.size(), sf::Triangles);
}

void drawPixelGrid(sf::RenderTarget& target, const sf::FloatRect& cell, float pixelSize,
                   sf::Color color)
{
    // A line through the middle of the first target pixel of each sheet
    // pixel, so it lands on one pixel column, not between two.
    const float half = 0.5f / pixelSize;
    std::vector<sf::Vertex> lines;
    const auto columns = static_cast<int>(cell.width);
    const auto rows = static_cast<int>(cell.height);
    const float right = cell.left + cell.width;
    const float bottom = cell.top + cell.height;
    // Starts at 1 to leave out the outer edge: a cell 16 wide gets 15 vertical lines, and one 1
    // wide gets none.
    for (int x = 1; x < columns; ++x)
    {
        const float at = cell.left + static_cast<float>(x) + half;
        lines.push_back({{at, cell.top}, color});
        lines.push_back({{at, bottom}, color});
    }
    for (int y = 1; y < rows; ++y)
    {
        const float at = cell.top + static_cast<float>(y) + half;
        lines.push_back({{cell.left, at}, color});
        lines.push_back({{right, at}, color});
    }
    if (!lines.empty())
        target.draw(lines.data(), lines.size(), sf::Lines);
}

void drawOutline(sf::RenderTarget& target, const sf::FloatRect& cell, float pixelSize,
                 sf::Color color)
{
    // Half a target pixel puts each line on the middle of the pixels just outside the cell. At
    // pixelSize 4, a cell from 0 to 16 has its side lines at -0.125 and 16.125, and the horizontal
    // ones run on to 16.25, the outer edge of the right line's pixels.
    const float half = 0.5f / pixelSize;
    const float left = cell.left - half;
    const float top = cell.top - half;
    const float right = cell.left + cell.width + half;
    const float bottom = cell.top + cell.height + half;
    const sf::Vertex lines[] = {{{left, top}, color},    {{right + half, top}, color},
                                {{left, bottom}, color}, {{right + half, bottom}, color},
                                {{left, top}, color},    {{left, bottom}, color},
                                {{right, top}, color},   {{right, bottom}, color}};
    target.draw(lines, 8, sf::Lines);
}

void drawFrame(sf::RenderTarget& target, const sf::FloatRect& cell, float thickness,
               sf::Color color)
{
    std::vector<sf::Vertex> vertices;
    const float right = cell.left + cell.width;
    const float bottom = cell.top + cell.height;
    // The top and bottom strips include the corners and the side strips only the cell's height, so
    // no strips overlap and a translucent colour is not blended twice. A cell of 100 x 50 with
    // thickness 2 gets strips of 104 x 2 and 2 x 50.
    addQuad(vertices,
            {cell.left - thickness, cell.top - thickness, cell.width + 2 * thickness, thickness},
            color);
    addQuad(vertices, {cell.left - thickness, bottom, cell.width + 2 * thickness, thickness},
            color);
    addQuad(vertices, {cell.left - thickness, cell.top, thickness, cell.height}, color);
    addQuad(vertices, {right, cell.top, thickness, cell.height}, color);
    target.draw(vertices.data(), vertices.size(), sf::Triangles);
}

} // namespace quelvo
