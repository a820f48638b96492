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

namespace
{

using Pixels = std::vector<std::uint8_t>;

void paint(Pixels& pixels, sf::Vector2u size, sf::Vector2u from, sf::Vector2u extent,
           const std::uint8_t (&rgba)[4])
{
    for (unsigned y = from.y; y < from.y + extent.y && y < size.y; ++y)
        for (unsigned x = from.x; x < from.x + extent.x && x < size.x; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(static_cast<std::size_t>(y) * size.x + x) * 4 + c] = rgba[c];
}

Pixels filled(sf::Vector2u size, const std::uint8_t (&rgba)[4])
{
    Pixels pixels(static_cast<std::size_t>(size.x) * size.y * 4);
    paint(pixels, size, {0, 0}, size, rgba);
    return pixels;
}

const std::uint8_t scPalette[][4] = {{220, 40, 40, 255},  {40, 200, 40, 255},  {40, 80, 230, 255},
                                     {230, 220, 40, 255}, {200, 40, 200, 255}, {40, 210, 210, 255},
                                     {240, 140, 20, 255}, {250, 250, 250, 255}};

// Opaque cells of `cell` pixels, each its own colour with a dark mark in its top-left corner.
Pixels colouredCells(sf::Vector2u size, sf::Vector2u cell)
{
    Pixels pixels = filled(size, scPalette[0]);
    int i = 0;
    for (unsigned y = 0; y < size.y; y += cell.y)
        for (unsigned x = 0; x < size.x; x += cell.x, ++i)
        {
            paint(pixels, size, {x, y}, cell, scPalette[i % 8]);
            paint(pixels, size, {x, y}, {cell.x / 3, cell.y / 3}, {0, 0, 0, 255});
        }
    return pixels;
}

// A walk on an opaque backdrop: in each 16 x 16 cell a 6 x 10 figure that moves a pixel a frame.
Pixels figuresOnABackdrop(sf::Vector2u size)
{
    Pixels pixels = filled(size, {60, 50, 70, 255});
    for (unsigned x = 0, i = 0; x < size.x; x += 16, ++i)
        paint(pixels, size, {x + 3 + i % 4, 3}, {6, 10}, scPalette[i % 8]);
    return pixels;
}

// Cells of 10 pixels, 2-pixel gutters of an opaque backdrop colour between them.
Pixels blocksOnABackdrop(sf::Vector2u size)
{
    Pixels pixels = filled(size, {255, 0, 255, 255});
    for (unsigned y = 0; y < size.y; y += 12)
        for (unsigned x = 0; x < size.x; x += 12)
            paint(pixels, size, {x + 1, y + 1}, {10, 10}, scPalette[(x + y) % 8]);
    return pixels;
}

// Colours without any structure (a fixed pseudo-random sequence).
Pixels noise(sf::Vector2u size)
{
    Pixels pixels(static_cast<std::size_t>(size.x) * size.y * 4);
    unsigned state = 12345;
    for (std::size_t i = 0; i < pixels.size(); ++i)
    {
        state = state * 1103515245u + 12345u;
        pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(state >> 16);
    }
    return pixels;
}

} // namespace

TEST(GridGuess, OpaqueSheetsByTheirBackdropAndTheirEdges)
{
    struct Case
    {
        const char* what;
        sf::Vector2u size;
        Pixels pixels;
        sf::Vector2i grid;
    };
    const Case cases[] = {
        // Six opaque 16-pixel frames in a row: not 3 cells of 32.
        {"96x16 strip of coloured cells", {96, 16}, colouredCells({96, 16}, {16, 16}), {6, 1}},
        {"96x16 figures on a backdrop", {96, 16}, figuresOnABackdrop({96, 16}), {6, 1}},
        {"4x2 coloured cells", {64, 32}, colouredCells({64, 32}, {16, 16}), {4, 2}},
        // Cells that are not square, and a side no listed size divides.
        {"3x2 cells of 20x12", {60, 24}, colouredCells({60, 24}, {20, 12}), {3, 2}},
        {"backdrop gutters", {60, 36}, blocksOnABackdrop({60, 36}), {5, 3}},
        // Nothing to go by: the square sizes decide.
        {"noise", {64, 64}, noise({64, 64}), {1, 1}},
        {"noise 96x32", {96, 32}, noise({96, 32}), {3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(guessGrid(c.size, c.pixels.data()), c.grid);
    }
}

TEST(GridGuess, RemainderIsWhatNoWholeCellCovers)
{
    EXPECT_EQ(gridRemainder({96, 16}, {6, 1}), sf::Vector2u(0, 0));
    EXPECT_EQ(gridRemainder({96, 16}, {5, 1}), sf::Vector2u(1, 0));
    EXPECT_EQ(gridRemainder({100, 30}, {3, 4}), sf::Vector2u(1, 2));
    EXPECT_EQ(gridRemainder({100, 30}, {0, -2}), sf::Vector2u(100, 30));
}
