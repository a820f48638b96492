#pragma once

#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace quelvo::test
{

/// The colours of the test sheets' cells, by the letter that names each.
inline const std::map<char, sf::Color>& cellColors()
{
    static const std::map<char, sf::Color> colors = {{'r', sf::Color(220, 30, 30)},
                                                     {'g', sf::Color(40, 200, 60)},
                                                     {'b', sf::Color(30, 60, 220)},
                                                     {'y', sf::Color(230, 210, 40)}};
    return colors;
}

/// The letter of the cell colour near `color`, or `otherwise`.
inline char cellLetter(sf::Color color, char otherwise = '?')
{
    for (const auto& [letter, cell] : cellColors())
        if (colorNear(color, cell))
            return letter;
    return otherwise;
}

/// Writes to `relative` in the run's tree a PNG of 16 x 16 cells in a row, one per letter of
/// `letters`, each of that letter's colour.
inline void writeCellStrip(const ProgramRun& run, const std::filesystem::path& relative,
                           const std::string& letters)
{
    sf::Image image;
    image.create(static_cast<unsigned>(16 * letters.size()), 16);
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < image.getSize().x; ++x)
            image.setPixel(x, y, cellColors().at(letters[x / 16]));
    std::filesystem::create_directories(run.path(relative).parent_path());
    if (!image.saveToFile(run.path(relative).string()))
        throw std::runtime_error("cannot write " + relative.string());
}

/// Asks `cell` for the letter of what shows, over and over for `seconds`: the letters in the
/// order they showed (one per change) and how many answers gave each.
inline std::pair<std::string, std::map<char, int>> sampleCells(const std::function<char()>& cell,
                                                               double seconds)
{
    using Clock = std::chrono::steady_clock;
    std::string order;
    std::map<char, int> counts;
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds)
    {
        const char shown = cell();
        ++counts[shown];
        if (order.empty() || order.back() != shown)
            order += shown;
    }
    return {order, counts};
}

} // namespace quelvo::test
