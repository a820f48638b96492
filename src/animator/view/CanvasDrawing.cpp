#include "animator/view/Canvas.hpp"

#include "animator/view/CanvasMapping.hpp"
#include "animator/view/CanvasOverlays.hpp"
#include "animator/view/FrameDrawing.hpp"
#include "animator/view/SheetOverview.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>

namespace quelvo
{

namespace
{

const sf::Color scWindowColor(50, 40, 80, 255);
const sf::Color scPixelGridColor(0, 0, 0, 96);
const sf::Color scCellOutlineColor(0, 0, 0, 200);
// The pixel grid from this zoom up: below it the lines would hide the art.
constexpr int scGridZoomLevel = 4;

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
    sf::View mView;
};

void fill(sf::RenderTarget& target, const sf::FloatRect& area, sf::Color color)
{
    const float right = area.left + area.width;
    const float bottom = area.top + area.height;
    const sf::Vertex quad[] = {{{area.left, area.top}, color},
                               {{right, area.top}, color},
                               {{area.left, bottom}, color},
                               {{right, bottom}, color}};
    target.draw(quad, 4, sf::TriangleStrip, sf::BlendNone);
}

} // namespace

void Canvas::draw(sf::RenderTarget& target, sf::RenderStates states) const
{
    // The canvas is drawn straight into its corner of the target: going
    // through a texture of its own added a full-canvas copy to every frame,
    // most of a frame's cost under a software renderer.
    const ViewGuard guard(target);
    const sf::Vector2f area = target.getView().getSize();
    const auto width = static_cast<float>(mSize.x);
    const auto height = static_cast<float>(mSize.y);
    fill(target, {0.f, 0.f, std::min(width, area.x), std::min(height, area.y)}, mBackground);
    fill(target, {width, 0.f, area.x - width, area.y}, scWindowColor);
    if (height < area.y)
        fill(target, {0.f, height, std::min(width, area.x), area.y - height}, scWindowColor);

    const sf::FloatRect viewport(0.f, 0.f, width / area.x, height / area.y);
    if (mOverview)
    {
        // The overview works in the canvas's own pixels.
        sf::View pixels(sf::FloatRect(0.f, 0.f, width, height));
        pixels.setViewport(viewport);
        target.setView(pixels);
        mOverview->drawOver(target, states, mSheet);
        return;
    }
    if (mOptions.allPoses)
    {
        sf::View canvas(sf::FloatRect(0.f, 0.f, width, height));
        canvas.setViewport(viewport);
        target.setView(canvas);
        if (mOptions.checkerboard)
            drawCheckerboard(target, {0.f, 0.f, width, height}, {0.f, 0.f});
        mPoseGrid.draw(target, states, mSheet, mLabelFont.font(), mOptions.flipHorizontal,
                       mOptions.flipVertical);
        return;
    }
    sf::View canvas = mView;
    canvas.setViewport(viewport);
    target.setView(canvas);
    drawCell(target, states);
    if (mOptions.boxes)
        drawMarks(target, viewport);
    if (mDrawnBox)
        drawDrawnBox(target, viewport);
}

void Canvas::drawMarks(sf::RenderTarget& target, const sf::FloatRect& viewport) const
{
    // In the canvas's own pixels, so that lines and names keep their size
    // at any zoom.
    sf::View pixels(
        sf::FloatRect(0.f, 0.f, static_cast<float>(scWidth), static_cast<float>(scHeight)));
    pixels.setViewport(viewport);
    target.setView(pixels);
    const float scale = static_cast<float>(scWidth) / mView.getSize().x;
    const sf::Vector2f corner = mView.getCenter() - mView.getSize() * 0.5f;
    const sf::Vector2f topLeft = shownTopLeft();
    drawFrameMarks(target, mMarks, (topLeft - corner) * scale, scale, mLabelFont.font());
}

void Canvas::drawCell(sf::RenderTarget& target, sf::RenderStates states) const
{
    // The whole frame, its centre (rounded down) on the canvas centre; for a
    // grid cell, the cell itself. Aligned to its pivot, it moves, and its
    // grid and outline with it.
    const sf::Vector2f topLeft = shownTopLeft();
    const sf::FloatRect area(topLeft.x, topLeft.y, static_cast<float>(mFrame.size.x),
                             static_cast<float>(mFrame.size.y));
    if (mOptions.checkerboard)
    {
        const sf::Vector2f size = mView.getSize();
        const sf::Vector2f centre = mView.getCenter();
        drawCheckerboard(target,
                         {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y},
                         {area.left, area.top});
    }
    FramePlacement placement;
    placement.flipHorizontal = mOptions.flipHorizontal;
    placement.flipVertical = mOptions.flipVertical;
    if (mOptions.onionSkin && mOptions.onionOpacity > 0)
    {
        FramePlacement faint = placement;
        faint.tint =
            sf::Color(255, 255, 255, static_cast<sf::Uint8>(mOptions.onionOpacity * 255 / 100));
        for (const FrameRect& frame : {mPrevious, mNext})
        {
            faint.topLeft = centredTopLeft(frame);
            drawSheetFrame(target, states, mSheet, frame, faint);
        }
    }
    // Flipped in place: mirrored about the frame's own centre, so that the
    // frame covers the same pixels either way (a trimmed image moves to the
    // mirrored place in its frame; a rotated one is mirrored as drawn).
    placement.topLeft = topLeft;
    drawSheetFrame(target, states, mSheet, mFrame, placement);
    if (mOptions.pixelGrid && mFrame.size.x > 0 && mFrame.size.y > 0)
    {
        const float pixelSize = static_cast<float>(mSize.x) / mView.getSize().x;
        if (mZoomLevel >= scGridZoomLevel)
            drawPixelGrid(target, area, pixelSize, scPixelGridColor);
        drawOutline(target, area, pixelSize, scCellOutlineColor);
    }
}

void Canvas::showDrawnBox(const std::optional<sf::IntRect>& box, sf::Color color)
{
    if (box == mDrawnBox && (!box || color == mDrawnBoxColor))
        return;
    mDrawnBox = box;
    mDrawnBoxColor = color;
    touch();
}

void Canvas::drawDrawnBox(sf::RenderTarget& target, const sf::FloatRect& viewport) const
{
    // In window pixels, over the frame and its marks.
    sf::View pixels(
        sf::FloatRect(0.f, 0.f, static_cast<float>(mSize.x), static_cast<float>(mSize.y)));
    pixels.setViewport(viewport);
    target.setView(pixels);
    const sf::FloatRect rect = windowRectOf(pointerGeometry(), *mDrawnBox);
    sf::RectangleShape outline({std::round(rect.left + rect.width) - std::round(rect.left),
                                std::round(rect.top + rect.height) - std::round(rect.top)});
    outline.setPosition(std::round(rect.left), std::round(rect.top));
    outline.setFillColor(sf::Color::Transparent);
    outline.setOutlineColor(mDrawnBoxColor);
    outline.setOutlineThickness(-1.f);
    target.draw(outline);
}

} // namespace quelvo
