#pragma once

#include "animator/model/StyleFrames.hpp"
#include "animator/view/SheetTexture.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

namespace quelvo
{

/// Where the whole of `frame` starts when its centre (rounded down) is at the
/// origin.
sf::Vector2f centredTopLeft(const FrameRect& frame);

/// How a frame is drawn: where its whole frame's top-left corner goes, how
/// many target units a sheet pixel takes, the mirrors and a tint.
struct FramePlacement
{
    sf::Vector2f topLeft;
    float scale = 1.f;
    bool flipHorizontal = false;
    bool flipVertical = false;
    sf::Color tint = sf::Color::White;
};

/// The one way a frame reaches the screen (the canvas, the onion skin, the
/// all-poses tiles, the Sheet view's playing box): the pixels of `frame`'s
/// source in `sheet`, turned upright when the sheet holds them rotated,
/// placed at the frame's trim offset inside its whole size, and mirrored in
/// place about the whole frame's centre. An empty frame draws nothing.
void drawSheetFrame(sf::RenderTarget& target, sf::RenderStates states, const SheetTexture& sheet,
                    const FrameRect& frame, const FramePlacement& placement);

} // namespace quelvo
