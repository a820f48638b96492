#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>

namespace quelvo
{

/// The grid a new style proposes for a sheet of `size` pixels whose RGBA
/// bytes are `pixels` (row by row; null when only the size is known):
/// - where fully transparent columns or rows split the sheet into runs of
///   drawn pixels (gutters), one cell per run each way;
/// - otherwise square cells of the largest of 8, 16, 24, 32, 48, 64, 96, 128
///   pixels that divides both sides;
/// - otherwise one cell.
/// Both counts are at least 1.
sf::Vector2i guessGrid(const sf::Vector2u& size, const std::uint8_t* pixels);

} // namespace quelvo
