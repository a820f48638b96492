/*
 * Converts window pixels to pixels of the upright frame and back, from a CanvasGeometry alone and
 * without keeping state. The pointer's way has three steps: window pixel to view point, view point
 * to pixel as drawn, then the mirroring undone. The way back, windowRectOf, mirrors first and
 * scales last. The public functions that take a geometry test showsFrame before anything else,
 * because the steps divide by the canvas's or the view's sides.
 */
#include "animator/view/CanvasMapping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quelvo
{

namespace
{

// The point of the view (sheet pixels) that the centre of window pixel
// `point` shows.
sf::Vector2f viewPointAt(const CanvasGeometry& geometry, sf::Vector2i point)
{
    const auto along = [](int at, unsigned int side, float centre, float size)
    {
        // A canvas 960 wide over a view 240 wide centred on 100 puts pixel 0 at 100 - 120 + 0.125
        // = -19.875.
        const float fraction = (static_cast<float>(at) + 0.5f) / static_cast<float>(side);
        return centre + (fraction - 0.5f) * size;
    };
    return {along(point.x, geometry.canvas.x, geometry.viewCentre.x, geometry.viewSize.x),
            along(point.y, geometry.canvas.y, geometry.viewCentre.y, geometry.viewSize.y)};
}

// The frame's pixel (upright) from the drawn one, which may lie off it.
sf::Vector2i unmirrored(const CanvasGeometry& geometry, sf::Vector2i drawn)
{
    // In a frame 16 wide, drawn column 0 is column 15. The range 0 to 15 maps onto itself, so a
    // pixel checked or clamped beforehand stays on the frame.
    return {geometry.flipHorizontal ? geometry.frameSize.x - 1 - drawn.x : drawn.x,
            geometry.flipVertical ? geometry.frameSize.y - 1 - drawn.y : drawn.y};
}

sf::Vector2i drawnPixelAt(const CanvasGeometry& geometry, sf::Vector2i point)
{
    const sf::Vector2f at = viewPointAt(geometry, point) - geometry.frameTopLeft;
    // Rounded down, not towards zero: -0.3 must become -1, or a strip beside the frame would count
    // as its first column.
    return {static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y))};
}

} // namespace

bool showsFrame(const CanvasGeometry& geometry)
{
    return geometry.frameSize.x > 0 && geometry.frameSize.y > 0 && geometry.canvas.x > 0 &&
           geometry.canvas.y > 0 && geometry.viewSize.x > 0.f && geometry.viewSize.y > 0.f;
}

std::optional<sf::Vector2i> framePixelAt(const CanvasGeometry& geometry, sf::Vector2i point)
{
    if (!showsFrame(geometry) || point.x < 0 || point.y < 0 ||
        point.x >= static_cast<int>(geometry.canvas.x) ||
        point.y >= static_cast<int>(geometry.canvas.y))
        return std::nullopt;
    const sf::Vector2i drawn = drawnPixelAt(geometry, point);
    if (drawn.x < 0 || drawn.y < 0 || drawn.x >= geometry.frameSize.x ||
        drawn.y >= geometry.frameSize.y)
        return std::nullopt;
    return unmirrored(geometry, drawn);
}

std::optional<sf::Vector2i> nearestFramePixel(const CanvasGeometry& geometry, sf::Vector2i point)
{
    if (!showsFrame(geometry))
        return std::nullopt;
    const sf::Vector2i drawn = drawnPixelAt(geometry, point);
    // The clamp needs sides of at least 1, which showsFrame has made sure of.
    return unmirrored(geometry, {std::clamp(drawn.x, 0, geometry.frameSize.x - 1),
                                 std::clamp(drawn.y, 0, geometry.frameSize.y - 1)});
}

sf::FloatRect windowRectOf(const CanvasGeometry& geometry, const sf::IntRect& rect)
{
    if (!showsFrame(geometry))
        return {};
    int left = rect.left;
    int top = rect.top;
    // The mirrored left edge comes from the old right one: in a frame 16 wide, left 2 and width 3
    // give 16 - 2 - 3 = 11.
    if (geometry.flipHorizontal)
        left = geometry.frameSize.x - rect.left - rect.width;
    if (geometry.flipVertical)
        top = geometry.frameSize.y - rect.top - rect.height;
    const sf::Vector2f scale(static_cast<float>(geometry.canvas.x) / geometry.viewSize.x,
                             static_cast<float>(geometry.canvas.y) / geometry.viewSize.y);
    const sf::Vector2f corner = geometry.viewCentre - geometry.viewSize * 0.5f;
    const sf::Vector2f topLeft = geometry.frameTopLeft - corner;
    return {(topLeft.x + static_cast<float>(left)) * scale.x,
            (topLeft.y + static_cast<float>(top)) * scale.y,
            static_cast<float>(rect.width) * scale.x, static_cast<float>(rect.height) * scale.y};
}

sf::IntRect spannedRect(sf::Vector2i a, sf::Vector2i b)
{
    // The 1 counts both end pixels: columns 5 and 2 give left 2 and width 4.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1,
            std::abs(a.y - b.y) + 1};
}

} // namespace quelvo
