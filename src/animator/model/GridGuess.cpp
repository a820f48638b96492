#include "animator/model/GridGuess.hpp"

#include <vector>

namespace quelvo
{

namespace
{

// The number of runs of true in `drawn` that gutters (false) separate.
int runsOf(const std::vector<bool>& drawn)
{
    int runs = 0;
    bool inRun = false;
    for (const bool d : drawn)
    {
        if (d && !inRun)
            ++runs;
        inRun = d;
    }
    return runs;
}

} // namespace

sf::Vector2i guessGrid(const sf::Vector2u& size, const std::uint8_t* pixels)
{
    if (size.x == 0 || size.y == 0)
        return {1, 1};
    if (pixels)
    {
        std::vector<bool> columns(size.x, false);
        std::vector<bool> rows(size.y, false);
        for (unsigned int y = 0; y < size.y; ++y)
        {
            const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * size.x * 4;
            for (unsigned int x = 0; x < size.x; ++x)
            {
                if (row[x * 4 + 3] != 0)
                {
                    columns[x] = true;
                    rows[y] = true;
                }
            }
        }
        const int cols = runsOf(columns);
        const int rowCount = runsOf(rows);
        if (cols > 1 || rowCount > 1)
            return {cols, rowCount};
    }
    for (const unsigned int side : {128u, 96u, 64u, 48u, 32u, 24u, 16u, 8u})
    {
        if (size.x % side == 0 && size.y % side == 0)
            return {static_cast<int>(size.x / side), static_cast<int>(size.y / side)};
    }
    return {1, 1};
}

} // namespace quelvo
