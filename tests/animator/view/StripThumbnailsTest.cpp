#include "animator/view/StripThumbnails.hpp"

#include <gtest/gtest.h>

using namespace quelvo;

TEST(StripThumbnails, EachFrameScaledIntoItsSquareInOrder)
{
    // 8 x 4 sheet: left half red, right half blue, one green pixel at (7, 3).
    sf::Image sheet;
    sheet.create(8, 4, sf::Color::Red);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 4; x < 8; ++x)
            sheet.setPixel(x, y, sf::Color::Blue);
    sheet.setPixel(7, 3, sf::Color::Green);

    // Blue cell (4 px, shown 4 times larger), red cell, a wide frame (halved
    // height: centred rows), and one past the sheet.
    const sf::Image strip =
        stripThumbnails(sheet, {{4, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 8, 4}, {8, 0, 4, 4}}, 16);
    ASSERT_EQ(strip.getSize(), sf::Vector2u(64, 16));
    struct Probe
    {
        unsigned x, y;
        sf::Color colour;
    };
    const Probe probes[] = {
        {0, 0, sf::Color::Blue},         {15, 15, sf::Color::Green},
        {12, 11, sf::Color::Blue},       {16, 0, sf::Color::Red},
        {31, 15, sf::Color::Red},        {32, 3, sf::Color::Transparent},
        {32, 4, sf::Color::Red},         {47, 11, sf::Color::Green},
        {40, 4, sf::Color::Blue},        {47, 12, sf::Color::Transparent},
        {48, 8, sf::Color::Transparent}, {63, 0, sf::Color::Transparent},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(strip.getPixel(probe.x, probe.y).toInteger(), probe.colour.toInteger())
            << probe.x << ", " << probe.y;
    EXPECT_EQ(stripThumbnails(sheet, {}, 16).getSize(), sf::Vector2u(0, 0));
}
