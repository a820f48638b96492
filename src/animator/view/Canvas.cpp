#include "animator/view/Canvas.hpp"

#include "animator/view/CanvasOverlays.hpp"
#include "animator/view/FrameDrawing.hpp"
#include "animator/view/SheetOverview.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvo
{

namespace
{

const sf::Color scWindowColor(50, 40, 80, 255);
const sf::Color scGridColor(0, 0, 0, 96);
const sf::Color scOutlineColor(0, 0, 0, 200);
// The pixel grid from this zoom up: below it the lines would hide the art.
constexpr int scGridZoomLevel = 4;
const char* const scLabelFont = "fonts/Roboto-Medium.ttf";

// Where the whole of `frame` starts when its centre (rounded down) is at the
// origin.
sf::Vector2f centredTopLeft(const FrameRect& frame)
{
    return {-std::floor(static_cast<float>(frame.size.x) * 0.5f),
            -std::floor(static_cast<float>(frame.size.y) * 0.5f)};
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

Canvas::Canvas(int zoomLevel, sf::Color background, const ViewOptions& options)
    : mView(), mWantedZoom(std::clamp(zoomLevel, scMinZoomLevel, scWideMaxZoomLevel)),
      mZoomLevel(std::clamp(zoomLevel, scMinZoomLevel, scMaxZoomLevel)), mOptions(options),
      mPrevious(), mNext(), mPoseGrid(), mLabelFont(),
      mBackground(background.r, background.g, background.b, 255), mSheet(), mFrame()
{
    mOptions.onionOpacity = std::clamp(mOptions.onionOpacity, ViewOptions::scMinOnionOpacity,
                                       ViewOptions::scMaxOnionOpacity);
    mView.setCenter(0.f, 0.f);
    mView.setSize(static_cast<float>(scWidth) / static_cast<float>(mZoomLevel),
                  static_cast<float>(scHeight) / static_cast<float>(mZoomLevel));
    layoutPoses();
}

bool Canvas::contains(int x, int y) const
{
    return x >= 0 && x < static_cast<int>(mSize.x) && y >= 0 && y < static_cast<int>(mSize.y);
}

void Canvas::setSize(const sf::Vector2u& size)
{
    const sf::Vector2u clamped(std::max(size.x, 1u), std::max(size.y, 1u));
    if (clamped == mSize)
        return;
    mSize = clamped;
    touch();
    // The wanted zoom comes back when the larger canvas allows it again.
    const int zoomLevel = std::clamp(mWantedZoom, scMinZoomLevel, getMaxZoomLevel());
    mZoomLevel = zoomLevel;
    mView.setSize(viewSizeFor(mZoomLevel, mSize));
    placeView();
    layoutPoses();
}

int Canvas::getMaxZoomLevel() const
{
    return maxZoomLevelFor(mFrame.size, mSize);
}

void Canvas::useZoom(int zoomLevel)
{
    const int before = mZoomLevel;
    mZoomLevel = zoomLevel;
    const sf::Vector2f size = viewSizeFor(mZoomLevel, mSize);
    if (size != mView.getSize())
        touch();
    mView.setSize(size);
    placeView();
    if (mZoomLevel != before)
        layoutPoses();
}

void Canvas::placeView()
{
    // The pan is in sheet pixels, so a zoom keeps the same part of the frame
    // at the canvas centre; a closer zoom may move less far.
    const sf::Vector2f pan = clampPan(mPan, mFrame.size, mZoomLevel, mSize);
    if (pan != mPan)
        touch();
    mPan = pan;
    mView.setCenter(-mPan.x, -mPan.y);
}

void Canvas::panBy(int dx, int dy)
{
    if (mOptions.allPoses || mOverview || (dx == 0 && dy == 0))
        return;
    const sf::Vector2f size = mView.getSize();
    const sf::Vector2f before = mPan;
    mPan.x += static_cast<float>(dx) * size.x / static_cast<float>(mSize.x);
    mPan.y += static_cast<float>(dy) * size.y / static_cast<float>(mSize.y);
    placeView();
    if (mPan != before)
        touch();
}

void Canvas::setZoomLevel(int zoomLevel)
{
    mWantedZoom = std::clamp(zoomLevel, scMinZoomLevel, getMaxZoomLevel());
    useZoom(mWantedZoom);
}

void Canvas::zoomByWheel(float delta)
{
    int zoomLevel = mZoomLevel;
    if (delta > 0.f)
        zoomLevel = std::min(zoomLevel, getMaxZoomLevel() - 1) + 1;
    else if (delta < 0.f && zoomLevel > scMinZoomLevel)
        zoomLevel -= 1;
    mWantedZoom = zoomLevel;
    useZoom(zoomLevel);
}

void Canvas::fitZoom()
{
    if (mPan != sf::Vector2f())
        touch();
    mPan = sf::Vector2f();
    setZoomLevel(fitZoomLevel(mFrame.size, mSize));
    placeView();
}

void Canvas::setOptions(const ViewOptions& options)
{
    ViewOptions clamped = options;
    clamped.onionOpacity = std::clamp(clamped.onionOpacity, ViewOptions::scMinOnionOpacity,
                                      ViewOptions::scMaxOnionOpacity);
    if (clamped != mOptions)
        touch();
    mOptions = clamped;
}

void Canvas::showOnion(const FrameRect& previous, const FrameRect& next)
{
    if (!(previous == mPrevious) || !(next == mNext))
        touch();
    mPrevious = previous;
    mNext = next;
}

void Canvas::showPoses(std::vector<PoseTile> tiles, int selected)
{
    if (!mPoseGrid.show(std::move(tiles), selected))
        return;
    touch();
    if (!mPoseGrid.empty())
        loadLabelFont();
}

void Canvas::layoutPoses()
{
    mPoseGrid.layOut(mSize, mZoomLevel);
}

void Canvas::loadLabelFont()
{
    // The labels' font is read once, when a label is first wanted.
    if (mLabelFontTried)
        return;
    mLabelFontTried = true;
    mLabelFont.loadFromFile(scLabelFont);
}

int Canvas::poseAt(int x, int y) const
{
    if (!mOptions.allPoses || !contains(x, y))
        return -1;
    return mPoseGrid.tileAt({x, y});
}

void Canvas::setBackground(sf::Color background)
{
    const sf::Color opaque(background.r, background.g, background.b, 255);
    if (opaque != mBackground)
        touch();
    mBackground = opaque;
}

bool Canvas::loadSheet(const void* bytes, std::size_t size)
{
    const bool loaded = mSheet.loadFromMemory(bytes, size);
    showWholeFirstSheet();
    touch();
    return loaded;
}

void Canvas::swapSheet(SheetTexture& texture)
{
    mSheet.swap(texture);
    showWholeFirstSheet();
    touch();
}

void Canvas::showWholeFirstSheet()
{
    // Until a frame is shown, the first sheet shows whole, as it always has;
    // its size bounds the zoom range meanwhile.
    if (mSheetGiven)
        return;
    mSheetGiven = true;
    if (mFrame.source == sf::IntRect())
    {
        const sf::Vector2u size = mSheet.getSize();
        mFrame = cellFrame({0, 0, static_cast<int>(size.x), static_cast<int>(size.y)});
    }
}

void Canvas::showCell(const sf::IntRect& cell)
{
    showFrame(cellFrame(cell));
}

void Canvas::showFrame(const FrameRect& frame)
{
    if (!(frame == mFrame))
        touch();
    mFrame = frame;
    // A frame of another size moves the top of the range; the wanted zoom
    // comes back when a frame allows it again.
    const int zoomLevel = std::clamp(mWantedZoom, scMinZoomLevel, getMaxZoomLevel());
    if (zoomLevel != mZoomLevel)
        useZoom(zoomLevel);
    else
        placeView();
}

void Canvas::showMarks(ShownMarks marks)
{
    if (marks == mMarks)
        return;
    touch();
    mMarks = std::move(marks);
    // The boxes' names use the labels' font.
    if (!mMarks.boxes.empty())
        loadLabelFont();
}

sf::Vector2f Canvas::getCellOrigin() const
{
    return {std::floor(static_cast<float>(mFrame.source.width) * 0.5f),
            std::floor(static_cast<float>(mFrame.source.height) * 0.5f)};
}

void Canvas::setOverview(const SheetOverview* overview)
{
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
        mPoseGrid.draw(target, states, mSheet, mLabelFont, mOptions.flipHorizontal,
                       mOptions.flipVertical);
        return;
    }
    sf::View canvas = mView;
    canvas.setViewport(viewport);
    target.setView(canvas);
    drawCell(target, states);
    if (mOptions.boxes)
        drawMarks(target, viewport);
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
    drawFrameMarks(target, mMarks, (topLeft - corner) * scale, scale, mLabelFont);
}

sf::Vector2f Canvas::shownTopLeft() const
{
    return mOptions.alignToPivot && mMarks.alignedTopLeft ? *mMarks.alignedTopLeft
                                                          : centredTopLeft(mFrame);
}

CanvasGeometry Canvas::pointerGeometry() const
{
    CanvasGeometry geometry;
    geometry.canvas = mSize;
    geometry.viewCentre = mView.getCenter();
    geometry.viewSize = mView.getSize();
    if (mOverview || mOptions.allPoses)
        return geometry;
    geometry.frameTopLeft = shownTopLeft();
    geometry.frameSize = mFrame.size;
    geometry.flipHorizontal = mOptions.flipHorizontal;
    geometry.flipVertical = mOptions.flipVertical;
    return geometry;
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
            drawPixelGrid(target, area, pixelSize, scGridColor);
        drawOutline(target, area, pixelSize, scOutlineColor);
    }
}

} // namespace quelvo
