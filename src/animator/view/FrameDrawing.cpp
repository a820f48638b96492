#include "animator/view/FrameDrawing.hpp"

#include <SFML/Graphics/Transformable.hpp>

#include <cmath>

namespace quelvo
{

sf::Vector2f centredTopLeft(const FrameRect& frame)
{
    return {-std::floor(static_cast<float>(frame.size.x) * 0.5f),
            -std::floor(static_cast<float>(frame.size.y) * 0.5f)};
}

void drawSheetFrame(sf::RenderTarget& target, sf::RenderStates states, const SheetTexture& sheet,
                    const FrameRect& frame, const FramePlacement& placement)
{
    if (frame.source.width <= 0 || frame.source.height <= 0)
        return;
    const float scale = placement.scale;
    const sf::Vector2i upright = frame.upright();
    // Turned about the image's own centre, which sits where the trim offset
    // puts it: the halves cancel, so the pixels stay on whole positions.
    sf::Transformable sprite;
    sprite.setOrigin(static_cast<float>(frame.source.width) * 0.5f,
                     static_cast<float>(frame.source.height) * 0.5f);
    // The sheet holds a rotated frame turned a quarter clockwise.
    sprite.setRotation(frame.rotated ? 270.f : 0.f);
    sprite.setScale(scale, scale);
    sprite.setPosition(
        placement.topLeft.x + (static_cast<float>(frame.offset.x) + upright.x * 0.5f) * scale,
        placement.topLeft.y + (static_cast<float>(frame.offset.y) + upright.y * 0.5f) * scale);
    const sf::Vector2f centre(placement.topLeft.x + static_cast<float>(frame.size.x) * 0.5f * scale,
                              placement.topLeft.y +
                                  static_cast<float>(frame.size.y) * 0.5f * scale);
    states.transform.translate(centre)
        .scale(placement.flipHorizontal ? -1.f : 1.f, placement.flipVertical ? -1.f : 1.f)
        .translate(-centre)
        .combine(sprite.getTransform());
    sheet.draw(target, states, frame.source, placement.tint);
}

} // namespace quelvo
