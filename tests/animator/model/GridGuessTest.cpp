#include "animator/model/GridGuess.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace quelvo;

namespace
{

// A transparent sheet of `size` with opaque blocks of `block` pixels every `pitch` pixels
// (the rest between them is gutter).
std::vector<std::uint8_t> blocks(sf::Vector2u size, sf::Vector2u block, sf::Vector2u pitch)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * size.y * 4, 0);
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            if (x % pitch.x < block.x && y % pitch.y < block.y)
                pixels[(static_cast<std::size_t>(y) * size.x + x) * 4 + 3] = 255;
    return pixels;
}

} // namespace

TEST(GridGuess, SquareCellsOfTheLargestCommonSize)
{
    struct Case
    {
        sf::Vector2u size;
        sf::Vector2i grid;
    };
    const Case cases[] = {
        {{256, 128}, {2, 1}},  // 128
        {{192, 96}, {2, 1}},   // 96
        {{384, 160}, {12, 5}}, // 32 (the example sheets' grid)
        {{72, 48}, {3, 2}},    // 24
        {{40, 8}, {5, 1}},     // 8
        {{30, 30}, {1, 1}},    // none divides both
        {{0, 0}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        EXPECT_EQ(guessGrid(c.size, nullptr), c.grid);
        // A fully opaque sheet has no gutters: the same guess.
        std::vector<std::uint8_t> opaque(static_cast<std::size_t>(c.size.x) * c.size.y * 4, 255);
        EXPECT_EQ(guessGrid(c.size, opaque.data()), c.grid);
    }
}

TEST(GridGuess, TransparentGuttersMarkTheCells)
{
    // 5 x 3 cells of 10 pixels with 2-pixel gutters: 58 x 34 divides by no square size.
    const sf::Vector2u size(58, 34);
    EXPECT_EQ(guessGrid(size, blocks(size, {10, 10}, {12, 12}).data()), sf::Vector2i(5, 3));
    // Gutters one way only: a strip of 4.
    const sf::Vector2u strip(46, 10);
    EXPECT_EQ(guessGrid(strip, blocks(strip, {10, 10}, {12, 12}).data()), sf::Vector2i(4, 1));
    // Nothing drawn: the size decides.
    std::vector<std::uint8_t> clear(64 * 32 * 4, 0);
    EXPECT_EQ(guessGrid({64, 32}, clear.data()), sf::Vector2i(2, 1));
}
