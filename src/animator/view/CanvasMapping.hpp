#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <optional>

namespace quelvo
{

/// What the pointer needs to know of the canvas to find the pixel of the
/// shown frame under it: the canvas's size on screen, the view over the
/// sheet's pixels (zoom and pan), and where the whole frame is drawn in that
/// view (centred, or moved by Align to Pivot) and whether it is mirrored.
struct CanvasGeometry
{
    /// The canvas's size in window pixels, from the window's top-left.
    sf::Vector2u canvas;
    /// The view's centre and size, in sheet pixels.
    sf::Vector2f viewCentre;
    sf::Vector2f viewSize;
    /// The whole (untrimmed, upright) frame's top-left and size in the view;
    /// an empty size when the canvas shows no single frame (all poses, the
    /// whole sheet).
    sf::Vector2f frameTopLeft;
    sf::Vector2i frameSize;
    bool flipHorizontal = false;
    bool flipVertical = false;
};

/// True when the canvas shows a single frame a pointer can point into.
bool showsFrame(const CanvasGeometry& geometry);

/// The pixel of the whole frame under the window pixel `point` (its centre
/// is what counts), in the frame's own upright coordinates: a mirrored frame
/// is mirrored back. None off the canvas, off the frame, or without a frame.
std::optional<sf::Vector2i> framePixelAt(const CanvasGeometry& geometry, sf::Vector2i point);

/// As framePixelAt, but a point off the frame (or off the canvas) gives the
/// frame's pixel nearest to it, so that a drag may leave the frame. None
/// only without a frame.
std::optional<sf::Vector2i> nearestFramePixel(const CanvasGeometry& geometry, sf::Vector2i point);

/// Where `rect` (pixels of the whole frame, upright) is drawn, in window
/// pixels: mirrored with the frame.
sf::FloatRect windowRectOf(const CanvasGeometry& geometry, const sf::IntRect& rect);

/// The rectangle of whole pixels that `a` and `b` are opposite corners of,
/// both included.
sf::IntRect spannedRect(sf::Vector2i a, sf::Vector2i b);

} // namespace quelvo
