#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>

namespace quelvo
{

/// The grid a new style proposes for a sheet of `size` pixels whose RGBA
/// bytes are `pixels` (row by row; null when only the size is known). The
/// first of these that finds cells decides:
/// - gutters: columns or rows that are fully transparent, or all of the
///   background colour (the top-left pixel's, when it is opaque), split the
///   sheet into runs of drawn pixels, one cell per run each way;
/// - edges: the colours change sharply across columns (rows) at every
///   multiple of one width (height) that divides the sheet, as where opaque
///   cells of different frames meet; the smallest such size;
/// - square cells of the largest of 8, 16, 24, 32, 48, 64, 96, 128 pixels
///   that divides both sides;
/// - one cell.
/// Gutters and edges are looked for each way; a way where neither shows takes
/// the other way's cell size when it divides that side, else one cell.
/// Both counts are at least 1.
sf::Vector2i guessGrid(const sf::Vector2u& size, const std::uint8_t* pixels);

/// What is left over when `grid` cuts a sheet of `size`: the pixels of each
/// side that no whole cell covers (0 when the grid divides that side), or
/// the whole side for a count below 1.
sf::Vector2u gridRemainder(const sf::Vector2u& size, const sf::Vector2i& grid);

} // namespace quelvo
