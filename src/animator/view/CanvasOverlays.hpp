#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

namespace quelvo
{

// What the canvas draws around and over a cell when looking closely. Each
// draws in the target's current view, whose units are sheet pixels.

/// The two greys of the checkerboard.
extern const sf::Color scCheckerLight;
extern const sf::Color scCheckerDark;
/// Sheet pixels per checkerboard square: the squares grow with the zoom and
/// read as a backdrop, not as pixels.
constexpr int scCheckerSquare = 8;

/// Fills `area` with a checkerboard whose squares start at `anchor` (a
/// light square's top-left).
void drawCheckerboard(sf::RenderTarget& target, const sf::FloatRect& area,
                      const sf::Vector2f& anchor);

/// Lines on the inner pixel boundaries of `cell`, one target pixel wide,
/// `pixelSize` target pixels per sheet pixel.
void drawPixelGrid(sf::RenderTarget& target, const sf::FloatRect& cell, float pixelSize,
                   sf::Color color);

/// A line one target pixel wide just outside `cell`.
void drawOutline(sf::RenderTarget& target, const sf::FloatRect& cell, float pixelSize,
                 sf::Color color);

/// A frame `thickness` target pixels wide just outside `cell` (in target
/// pixels: the view must map one unit to one pixel).
void drawFrame(sf::RenderTarget& target, const sf::FloatRect& cell, float thickness,
               sf::Color color);

} // namespace quelvo
