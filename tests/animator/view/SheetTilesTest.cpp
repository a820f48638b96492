/*
 * Checks how a picture is cut into tiles of a limited side, and how a source rectangle is then
 * split into pieces, each taken from one tile. The tiles are listed row by row, and a piece names
 * its tile by its index in that list, so the order is part of what is tested. The last test puts
 * both steps together and counts that the pieces cover the picture without gaps or overlaps.
 */
#include "animator/view/SheetTiles.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sheetTiles = quelvo::sheetTiles;

namespace
{

struct TilesCase
{
    sf::Vector2u size;
    unsigned int side;
    std::vector<sf::IntRect> tiles;
};

TEST(SheetTilesTest, APictureIsCutIntoSquaresRowByRowTheLastOnesNarrower)
{
    // An empty picture or a side of 0 gives no tiles. A 5 x 9 picture with a side of 4 has columns
    // of 4 and 1 and rows of 4, 4 and 1, hence six tiles.
    const TilesCase cases[] = {
        {{0, 10}, 4, {}},
        {{10, 0}, 4, {}},
        {{10, 10}, 0, {}},
        {{3, 2}, 4, {{0, 0, 3, 2}}},
        {{8, 4}, 4, {{0, 0, 4, 4}, {4, 0, 4, 4}}},
        {{5, 9},
         4,
         {{0, 0, 4, 4}, {4, 0, 1, 4}, {0, 4, 4, 4}, {4, 4, 1, 4}, {0, 8, 4, 1}, {4, 8, 1, 1}}},
        {{4097, 1},
         1024,
         {{0, 0, 1024, 1},
          {1024, 0, 1024, 1},
          {2048, 0, 1024, 1},
          {3072, 0, 1024, 1},
          {4096, 0, 1, 1}}},
    };
    for (const TilesCase& c : cases)
        EXPECT_EQ(sheetTiles::tilesOf(c.size, c.side), c.tiles)
            << c.size.x << " x " << c.size.y << " in tiles of " << c.side;
}

struct PiecesCase
{
    sf::IntRect source;
    // A piece holds the tile's index, the part taken within that tile, and where this part lies
    // from the source's top-left.
    std::vector<sheetTiles::Piece> pieces;
};

TEST(SheetTilesTest, ASourceIsSplitAtTileBordersIntoPiecesPlacedWhereTheyLieInIt)
{
    // A 10 x 7 picture in tiles of 4: three columns (4, 4, 2) and two rows (4, 3).
    const std::vector<sf::IntRect> tiles = sheetTiles::tilesOf({10, 7}, 4);
    // The indices in the table rest on this: with three columns, the second row starts at tile 3.
    ASSERT_EQ(tiles.size(), 6u);
    // For the source at (2, 3), tile 4 starts at (4, 4) in the picture, so its piece lies at (4 -
    // 2, 4 - 3) = (2, 1). A source starting at (-2, -1) has its first picture pixel at (2, 1) in
    // the same way.
    const PiecesCase cases[] = {
        // Inside one tile.
        {{5, 1, 2, 2}, {{1, {1, 1, 2, 2}, {0, 0}}}},
        // Across a vertical border.
        {{3, 0, 2, 1}, {{0, {3, 0, 1, 1}, {0, 0}}, {1, {0, 0, 1, 1}, {1, 0}}}},
        // Across four tiles.
        {{2, 3, 4, 2},
         {{0, {2, 3, 2, 1}, {0, 0}},
          {1, {0, 3, 2, 1}, {2, 0}},
          {3, {2, 0, 2, 1}, {0, 1}},
          {4, {0, 0, 2, 1}, {2, 1}}}},
        // Reaching beyond the picture: only what the picture holds.
        {{8, 5, 5, 5}, {{5, {0, 1, 2, 2}, {0, 0}}}},
        // Starting before the picture: the parts keep their place in the source.
        {{-2, -1, 4, 3}, {{0, {0, 0, 2, 2}, {2, 1}}}},
        // Wholly outside, or empty.
        {{10, 0, 3, 3}, {}},
        {{2, 2, 0, 3}, {}},
    };
    for (const PiecesCase& c : cases)
    {
        const std::vector<sheetTiles::Piece> pieces = sheetTiles::piecesOf(c.source, tiles);
        EXPECT_TRUE(pieces == c.pieces) << c.source.left << "," << c.source.top << " "
                                        << c.source.width << "x" << c.source.height;
    }
}

TEST(SheetTilesTest, EveryPixelOfTheWholePictureComesFromExactlyOneTile)
{
    const sf::Vector2u size(13, 11);
    const std::vector<sf::IntRect> tiles = sheetTiles::tilesOf(size, 5);
    // Counts instead of flags, so a gap shows as 0 and an overlap as 2.
    std::vector<int> covered(size.x * size.y, 0);
    // The source starts at (0, 0), so a place in the source and a place in the picture are the
    // same here and can be compared directly.
    for (const sheetTiles::Piece& piece : sheetTiles::piecesOf({0, 0, 13, 11}, tiles))
    {
        const sf::IntRect& tile = tiles[piece.tile];
        for (int y = 0; y < piece.inTile.height; ++y)
            for (int x = 0; x < piece.inTile.width; ++x)
            {
                // The pixel the piece draws at its place in the source is the
                // picture's pixel there.
                const int pictureX = tile.left + piece.inTile.left + x;
                const int pictureY = tile.top + piece.inTile.top + y;
                EXPECT_EQ(pictureX, piece.inSource.x + x);
                EXPECT_EQ(pictureY, piece.inSource.y + y);
                ++covered[static_cast<std::size_t>(pictureY) * size.x +
                          static_cast<std::size_t>(pictureX)];
            }
    }
    for (int count : covered)
        EXPECT_EQ(count, 1);
}

} // namespace
