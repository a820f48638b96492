#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <vector>

namespace quelvo
{

/// The frame strip's pictures: `frames` of `sheet` side by side in one image
/// of `side` x `side` pixels each, in order. Each frame is scaled to fit its
/// square (nearest pixel, its proportions kept, never enlarged past 4 times)
/// and centred; the rest is transparent, as is any part of a frame outside
/// the sheet. Empty for no frames or a side of 0.
sf::Image stripThumbnails(const sf::Image& sheet, const std::vector<sf::IntRect>& frames,
                          unsigned int side);

} // namespace quelvo
