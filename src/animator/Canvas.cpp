/*
 * Draws the sheet's current cell, or an overview of the sheet, over a background in the target's
 * corner. The setters keep the view and the sprite ready and raise the revision through touch(),
 * mostly after comparing old and new values, so repeating a call with the same values asks for no
 * new frame. draw() changes nothing in the canvas: it fills both areas, then sets a view for the
 * sprite or the overview and puts the target's own view back at the end.
 */
#include "animator/Canvas.hpp"

#include "animator/SheetOverview.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>

namespace quelvo
{

namespace
{

const sf::Color scWindowColor(50, 40, 80, 255);

// Needs a level of 1 or more, which the callers' clamping ensures. Level 7 gives 137 x 102, where
// the constructor's real division gives about 137.14 x 102.86; the other levels divide evenly.
sf::Vector2f viewSizeFor(int zoomLevel)
{
    // Integer division, as the wheel and the slider have always sized it.
    return {static_cast<float>(static_cast<int>(Canvas::scWidth) / zoomLevel),
            static_cast<float>(static_cast<int>(Canvas::scHeight) / zoomLevel)};
}

// Puts a target's view back when the drawing in between is done.
class ViewGuard
{
public:
    explicit ViewGuard(sf::RenderTarget& target) : mTarget(target), mView(target.getView()) {}
    ~ViewGuard() { mTarget.setView(mView); }
    ViewGuard(const ViewGuard&) = delete;
    ViewGuard& operator=(const ViewGuard&) = delete;

private:
    sf::RenderTarget& mTarget;
    // A copy, because getView() returns a reference to the view that setView() overwrites.
    sf::View mView;
};

void fill(sf::RenderTarget& target, const sf::FloatRect& area, sf::Color color)
{
    const float right = area.left + area.width;
    const float bottom = area.top + area.height;
    // The corners run in a zigzag, as a triangle strip needs. BlendNone replaces what was there
    // instead of mixing with it.
    const sf::Vertex quad[] = {{{area.left, area.top}, color},
                               {{right, area.top}, color},
                               {{area.left, bottom}, color},
                               {{right, bottom}, color}};
    target.draw(quad, 4, sf::TriangleStrip, sf::BlendNone);
}

} // namespace

Canvas::Canvas(int zoomLevel, sf::Color background)
    : mView(), mZoomLevel(std::clamp(zoomLevel, scMinZoomLevel, scMaxZoomLevel)),
      mBackground(background.r, background.g, background.b, 255), mSheet(), mSprite()
{
    // Centred on (0, 0), so a sprite at position (0, 0) sits in the middle at any zoom.
    mView.setCenter(0.f, 0.f);
    mView.setSize(static_cast<float>(scWidth) / static_cast<float>(mZoomLevel),
                  static_cast<float>(scHeight) / static_cast<float>(mZoomLevel));
}

bool Canvas::contains(int x, int y)
{
    return x >= 0 && x < static_cast<int>(scWidth) && y >= 0 && y < static_cast<int>(scHeight);
}

void Canvas::setZoomLevel(int zoomLevel)
{
    mZoomLevel = std::clamp(zoomLevel, scMinZoomLevel, scMaxZoomLevel);
    const sf::Vector2f size = viewSizeFor(mZoomLevel);
    if (size != mView.getSize())
        touch();
    mView.setSize(size);
}

// Only the sign of delta counts: 3 moves one level, as 1 does. At level 8, min(8, 7) + 1 stays 8.
void Canvas::zoomByWheel(float delta)
{
    if (delta > 0.f)
        mZoomLevel = std::min(mZoomLevel, scMaxZoomLevel - 1) + 1;
    else if (delta < 0.f && mZoomLevel > scMinZoomLevel)
        mZoomLevel -= 1;
    const sf::Vector2f size = viewSizeFor(mZoomLevel);
    if (size != mView.getSize())
        touch();
    mView.setSize(size);
}

void Canvas::setBackground(sf::Color background)
{
    // Made opaque before comparing; otherwise a translucent colour would differ from the stored
    // one on every call.
    const sf::Color opaque(background.r, background.g, background.b, 255);
    if (opaque != mBackground)
        touch();
    mBackground = opaque;
}

bool Canvas::loadSheet(const void* bytes, std::size_t size)
{
    const bool loaded = mSheet.loadFromMemory(bytes, size);
    // False keeps a cell rectangle already set, instead of resetting it to the whole sheet.
    mSprite.setTexture(mSheet, false);
    touch();
    return loaded;
}

void Canvas::swapSheet(sf::Texture& texture)
{
    mSheet.swap(texture);
    mSprite.setTexture(mSheet, false);
    touch();
}

void Canvas::showCell(const sf::IntRect& cell)
{
    showFrame({cell, {0, 0}, {cell.width, cell.height}, false});
}

void Canvas::showFrame(const FrameRect& frame)
{
    // The image's centre sits where the trimmed frame puts it relative to the
    // whole frame's centre; untrimmed, that is the canvas centre itself.
    const sf::Vector2i upright = frame.upright();
    // An image 20 wide at offset 10 in a frame 64 wide gets x = 10 + 10 - 32 = -12, left of the
    // centre.
    const sf::Vector2f position(
        static_cast<float>(frame.offset.x + upright.x / 2 - frame.size.x / 2),
        static_cast<float>(frame.offset.y + upright.y / 2 - frame.size.y / 2));
    // SFML turns clockwise, so 270 degrees is a quarter turn counter-clockwise.
    const float rotation = frame.rotated ? 270.f : 0.f;
    if (frame.source != mSprite.getTextureRect() || position != mSprite.getPosition() ||
        rotation != mSprite.getRotation())
        touch();
    mSprite.setTextureRect(frame.source);
    mSprite.setPosition(position);
    mSprite.setRotation(rotation);
    // Read after setTextureRect(), since the bounds follow the rectangle. A 15 x 9 cell gets the
    // origin (7, 4), a whole pixel.
    const sf::FloatRect bounds = mSprite.getLocalBounds();
    mSprite.setOrigin(std::floor(bounds.left + bounds.width * 0.5f),
                      std::floor(bounds.top + bounds.height * 0.5f));
}

void Canvas::setOverview(const SheetOverview* overview)
{
    // The pointer alone is not enough: the same overview can change its content, which only its
    // revision shows.
    const std::uint64_t revision = overview ? overview->revision() : 0;
    if (overview != mOverview || revision != mOverviewRevision)
        touch();
    mOverview = overview;
    mOverviewRevision = revision;
}

void Canvas::draw(sf::RenderTarget& target, sf::RenderStates states) const
{
    // The canvas is drawn straight into its corner of the target: going
    // through a texture of its own added a full-canvas copy to every frame,
    // most of a frame's cost under a software renderer.
    const ViewGuard guard(target);
    const sf::Vector2f area = target.getView().getSize();
    const auto width = static_cast<float>(scWidth);
    // Both fills are in the units of the target's own view, so they must come before setView().
    fill(target, {0.f, 0.f, std::min(width, area.x), area.y}, mBackground);
    fill(target, {width, 0.f, area.x - width, area.y}, scWindowColor);

    sf::View canvas = mView;
    // A viewport is a fraction of the target: at 1280 x 720 the canvas takes 0.75 of the width and
    // the full height.
    canvas.setViewport(
        sf::FloatRect(0.f, 0.f, width / area.x, static_cast<float>(scHeight) / area.y));
    if (mOverview)
    {
        // The overview works in the canvas's own pixels.
        sf::View pixels(sf::FloatRect(0.f, 0.f, width, static_cast<float>(scHeight)));
        pixels.setViewport(canvas.getViewport());
        target.setView(pixels);
        mOverview->drawOver(target, states, mSheet);
        return;
    }
    target.setView(canvas);
    target.draw(mSprite, states);
}

} // namespace quelvo
