/*
 * Builds one image of equal squares, one per frame, by copying the nearest sheet pixel for each
 * pixel drawn.
 */
#include "animator/view/StripThumbnails.hpp"

#include <algorithm>

namespace quelvo
{

sf::Image stripThumbnails(const sf::Image& sheet, const std::vector<sf::IntRect>& frames,
                          unsigned int side)
{
    sf::Image strip;
    if (frames.empty() || side == 0)
        return strip;
    strip.create(side * static_cast<unsigned int>(frames.size()), side, sf::Color::Transparent);
    const sf::Vector2u size = sheet.getSize();
    for (std::size_t index = 0; index < frames.size(); ++index)
    {
        const sf::IntRect& frame = frames[index];
        // The square stays transparent, so later frames keep their place at index * side.
        if (frame.width <= 0 || frame.height <= 0)
            continue;
        // A small cell shows a few times larger, a big one smaller; both whole.
        const float scale =
            std::min(4.f, static_cast<float>(side) /
                              static_cast<float>(std::max(frame.width, frame.height)));
        // With side 64, a 32 x 16 frame doubles to 64 x 32 and sits 16 down; an 8 x 8 one stops at
        // 4 times, 32 x 32. The minimum of 1 keeps a very thin frame visible and the divisions
        // below away from zero.
        const auto width = static_cast<unsigned int>(std::max(1.f, frame.width * scale));
        const auto height = static_cast<unsigned int>(std::max(1.f, frame.height * scale));
        const unsigned int left = static_cast<unsigned int>(index) * side + (side - width) / 2;
        const unsigned int top = (side - height) / 2;
        for (unsigned int y = 0; y < height; ++y)
        {
            // Multiplied before dividing, or the fraction would be lost: at twice the size, rows 0
            // and 1 both read frame row 0.
            const long sy =
                frame.top + static_cast<long>(y) * frame.height / static_cast<long>(height);
            for (unsigned int x = 0; x < width; ++x)
            {
                const long sx =
                    frame.left + static_cast<long>(x) * frame.width / static_cast<long>(width);
                // getPixel() does not check its coordinates, so points off the sheet have to be
                // skipped here.
                if (sx < 0 || sy < 0 || sx >= static_cast<long>(size.x) ||
                    sy >= static_cast<long>(size.y))
                    continue;
                strip.setPixel(
                    left + x, top + y,
                    sheet.getPixel(static_cast<unsigned int>(sx), static_cast<unsigned int>(sy)));
            }
        }
    }
    return strip;
}

} // namespace quelvo
