#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <vector>

namespace quelvo::sheetTiles
{

/// The tiles a picture of `size` is held in: squares of `side` pixels (the
/// last column and row narrower where the picture ends), row by row from
/// the top left. None for an empty picture or a side of 0.
std::vector<sf::IntRect> tilesOf(sf::Vector2u size, unsigned int side);

/// One part of a source rectangle that a single tile holds.
struct Piece
{
    std::size_t tile = 0;  ///< index into the tiles
    sf::IntRect inTile;    ///< the part, in the tile's own pixels
    sf::Vector2i inSource; ///< where the part's top-left lies in the source

    bool operator==(const Piece& other) const
    {
        return tile == other.tile && inTile == other.inTile && inSource == other.inSource;
    }
};

/// The parts of `source` (in picture pixels, clipped to the picture) held by
/// each of `tiles`, in the tiles' order; together they cover the clipped
/// source once, without overlap.
std::vector<Piece> piecesOf(const sf::IntRect& source, const std::vector<sf::IntRect>& tiles);

} // namespace quelvo::sheetTiles
