/*
 * Cuts a picture into a grid of tiles and finds which parts of them make up a given rectangle.
 */
#include "animator/view/SheetTiles.hpp"

#include <algorithm>

namespace quelvo::sheetTiles
{

std::vector<sf::IntRect> tilesOf(sf::Vector2u size, unsigned int side)
{
    std::vector<sf::IntRect> tiles;
    if (side == 0 || size.x == 0 || size.y == 0)
        return tiles;
    // Stepping by what is left ends exactly on the edge, where adding a very large side could wrap
    // around. A 1000 x 600 picture with side 512 gives widths 512 and 488, heights 512 and 88.
    for (unsigned int top = 0; top < size.y; top += std::min(side, size.y - top))
    {
        const unsigned int height = std::min(side, size.y - top);
        for (unsigned int left = 0; left < size.x; left += std::min(side, size.x - left))
        {
            const unsigned int width = std::min(side, size.x - left);
            tiles.emplace_back(static_cast<int>(left), static_cast<int>(top),
                               static_cast<int>(width), static_cast<int>(height));
        }
    }
    return tiles;
}

std::vector<Piece> piecesOf(const sf::IntRect& source, const std::vector<sf::IntRect>& tiles)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        sf::IntRect part;
        if (!tiles[i].intersects(source, part) || part.width <= 0 || part.height <= 0)
            continue;
        // With 512 wide tiles, a source from x 500, 24 wide, gives 12 pixels at x 500 of one tile
        // and 12 at x 0 of the next, placed at 0 and 12.
        pieces.push_back(
            {i,
             {part.left - tiles[i].left, part.top - tiles[i].top, part.width, part.height},
             {part.left - source.left, part.top - source.top}});
    }
    return pieces;
}

} // namespace quelvo::sheetTiles
