#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quelvo
{

/// Why the grid `grid` of style `style` cuts the sheet `sheet` (of `size`
/// pixels whose RGBA bytes are `pixels`, row by row; null when only the size
/// is known) badly, as the line the panel shows: the grid does not divide the
/// sheet (the pixels left over named), or one of `cells` (cell numbers of the
/// pose that plays) is all transparent or lies outside the sheet. Empty when
/// it cuts the sheet well, or there is no sheet.
std::string badCutNote(const std::string& sheet, const std::string& style, const sf::Vector2i& grid,
                       const std::vector<int>& cells, const sf::Vector2u& size,
                       const std::uint8_t* pixels);

} // namespace quelvo
