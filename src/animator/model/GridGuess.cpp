#include "animator/model/GridGuess.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace quelvo
{

namespace
{

/// The sheet's pixels along one way: `lines` lines of `length` pixels each,
/// a line being a column (for the columns' way) or a row.
class Lines
{
public:
    Lines(const sf::Vector2u& size, const std::uint8_t* pixels, bool columns)
        : mSize(size), mPixels(pixels), mColumns(columns)
    {
    }

    unsigned int count() const { return mColumns ? mSize.x : mSize.y; }
    unsigned int length() const { return mColumns ? mSize.y : mSize.x; }

    const std::uint8_t* pixel(unsigned int line, unsigned int along) const
    {
        const unsigned int x = mColumns ? line : along;
        const unsigned int y = mColumns ? along : line;
        return mPixels + (static_cast<std::size_t>(y) * mSize.x + x) * 4;
    }

private:
    sf::Vector2u mSize;
    const std::uint8_t* mPixels;
    bool mColumns;
};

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

// Which lines hold a pixel that `isBackground` does not take.
std::vector<bool> drawnLines(const Lines& lines,
                             bool (*isBackground)(const std::uint8_t*, const std::uint8_t*),
                             const std::uint8_t* background)
{
    std::vector<bool> drawn(lines.count(), false);
    for (unsigned int line = 0; line < lines.count(); ++line)
        for (unsigned int along = 0; along < lines.length() && !drawn[line]; ++along)
            drawn[line] = !isBackground(lines.pixel(line, along), background);
    return drawn;
}

bool transparent(const std::uint8_t* pixel, const std::uint8_t*)
{
    return pixel[3] == 0;
}

bool sameColour(const std::uint8_t* pixel, const std::uint8_t* background)
{
    return std::equal(pixel, pixel + 4, background);
}

// How sharply the colours change between line i - 1 and line i, for each i
// (entry 0 stays 0).
std::vector<long> edgeStrengths(const Lines& lines)
{
    std::vector<long> strength(lines.count(), 0);
    for (unsigned int line = 1; line < lines.count(); ++line)
        for (unsigned int along = 0; along < lines.length(); ++along)
        {
            const std::uint8_t* a = lines.pixel(line - 1, along);
            const std::uint8_t* b = lines.pixel(line, along);
            for (int channel = 0; channel < 4; ++channel)
                strength[line] += std::abs(int(a[channel]) - int(b[channel]));
        }
    return strength;
}

// The cell side at whose every multiple the colours change sharply, when
// there is one: the mean change there must be several times the mean over
// all lines; of the sides that come close to the best, the smallest (the
// multiples of the right side score as well as the side itself).
std::optional<unsigned int> edgePeriod(const Lines& lines)
{
    const unsigned int count = lines.count();
    if (count < 8)
        return std::nullopt;
    const std::vector<long> strength = edgeStrengths(lines);
    double total = 0;
    for (const long s : strength)
        total += double(s);
    const double mean = total / double(count - 1);
    if (mean <= 0)
        return std::nullopt;

    std::vector<std::pair<unsigned int, double>> scores;
    for (unsigned int side = 4; side <= count / 2; ++side)
    {
        if (count % side != 0)
            continue;
        double atEdges = 0;
        for (unsigned int edge = side; edge < count; edge += side)
            atEdges += double(strength[edge]);
        scores.emplace_back(side, atEdges / double(count / side - 1) / mean);
    }
    double best = 0;
    for (const auto& [side, score] : scores)
        best = std::max(best, score);
    if (best < 3.0)
        return std::nullopt;
    for (const auto& [side, score] : scores)
        if (score >= 0.8 * best)
            return side;
    return std::nullopt;
}

// Cells along one way from gutters or edges: their count, or nothing.
std::optional<int> cellsAlong(const Lines& lines, const std::uint8_t* background)
{
    const int transparentRuns = runsOf(drawnLines(lines, transparent, nullptr));
    if (transparentRuns > 1)
        return transparentRuns;
    if (background != nullptr)
    {
        const int backgroundRuns = runsOf(drawnLines(lines, sameColour, background));
        if (backgroundRuns > 1)
            return backgroundRuns;
    }
    if (const std::optional<unsigned int> side = edgePeriod(lines))
        return static_cast<int>(lines.count() / *side);
    return std::nullopt;
}

sf::Vector2i squareCells(const sf::Vector2u& size)
{
    for (const unsigned int side : {128u, 96u, 64u, 48u, 32u, 24u, 16u, 8u})
    {
        if (size.x % side == 0 && size.y % side == 0)
            return {static_cast<int>(size.x / side), static_cast<int>(size.y / side)};
    }
    return {1, 1};
}

// The count along a way where nothing showed: the other way's cell side when
// it divides this side, else one cell.
int followOtherWay(unsigned int side, unsigned int otherSide, int otherCount)
{
    const unsigned int cell = otherSide / static_cast<unsigned int>(otherCount);
    return cell > 0 && side % cell == 0 ? static_cast<int>(side / cell) : 1;
}

} // namespace

sf::Vector2i guessGrid(const sf::Vector2u& size, const std::uint8_t* pixels)
{
    if (size.x == 0 || size.y == 0)
        return {1, 1};
    if (pixels == nullptr)
        return squareCells(size);

    const std::uint8_t* background = pixels[3] == 255 ? pixels : nullptr;
    const std::optional<int> cols = cellsAlong(Lines(size, pixels, true), background);
    const std::optional<int> rows = cellsAlong(Lines(size, pixels, false), background);
    if (cols && rows)
        return {*cols, *rows};
    if (cols)
        return {*cols, followOtherWay(size.y, size.x, *cols)};
    if (rows)
        return {followOtherWay(size.x, size.y, *rows), *rows};
    return squareCells(size);
}

sf::Vector2u gridRemainder(const sf::Vector2u& size, const sf::Vector2i& grid)
{
    const auto left = [](unsigned int side, int count)
    { return count < 1 ? side : side % static_cast<unsigned int>(count); };
    return {left(size.x, grid.x), left(size.y, grid.y)};
}

} // namespace quelvo
