/*
 * Checks the note given when an open sheet that no style claims does not suit the grid of the
 * style in use, against a small sheet of pixels drawn in memory.
 */
#include "animator/model/SheetFit.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace quelvo;

TEST(SheetFit, NamesTheSheetTheStyleAndWhatIsWrong)
{
    // 64 x 16: four 16 px cells, the third one empty.
    const sf::Vector2u size(64, 16);
    std::vector<std::uint8_t> pixels(64 * 16 * 4, 0);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 64; ++x)
            if (x / 16 != 2 && (x % 16) == 5 && y == 9) // one opaque pixel per drawn cell
                pixels[(y * 64 + x) * 4 + 3] = 255;

    struct Case
    {
        sf::Vector2i grid;
        std::vector<int> cells;
        const char* note;
    };
    // One empty cell is enough for the note, and cell 4 of a 4 x 1 grid lies past the sheet and
    // counts as empty. Five columns give 64 / 5 = 12 px each with 4 left over.
    const Case cases[] = {
        {{4, 1}, {0, 1, 3}, ""},
        {{4, 1}, {1, 2}, "No style claims hero.png; Walk's 4 x 1 grid shows empty cells of it."},
        {{4, 1}, {4}, "No style claims hero.png; Walk's 4 x 1 grid shows empty cells of it."},
        {{5, 1},
         {0},
         "No style claims hero.png; Walk's 5 x 1 grid does not divide its 64 x 16 px (4 x 0 px "
         "left over)."},
        {{8, 5},
         {0},
         "No style claims hero.png; Walk's 8 x 5 grid does not divide its 64 x 16 px (0 x 1 px "
         "left over)."},
        {{2, 1}, {1}, ""}, // 32 px cells each hold a drawn pixel
    };
    for (const Case& test : cases)
        EXPECT_EQ(badCutNote("hero.png", "Walk", test.grid, test.cells, size, pixels.data()),
                  test.note)
            << test.grid.x << " x " << test.grid.y;
    // The 5 x 1 grid gave a note above, so only the missing sheet name can silence it here.
    EXPECT_EQ(badCutNote("", "Walk", {5, 1}, {0}, size, pixels.data()), "") << "no sheet open";
}
