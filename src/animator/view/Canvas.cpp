/*
 * Keeps the state of what the canvas shows (sheet, frame, zoom, pan, options, marks, onion frames
 * and poses) and a view in step with it. Setters compare the new value with the held one and call
 * touch() on a difference; a new sheet calls it without comparing. A new canvas size or frame
 * first clamps the zoom to the new range, then placeView() clamps the pan to match. The wanted
 * zoom is held apart from the shown one, so a small frame or canvas lowers the zoom only for as
 * long as it lasts.
 */
#include "animator/view/Canvas.hpp"

#include "animator/view/FrameDrawing.hpp"
#include "animator/view/SheetOverview.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvo
{

// The wanted zoom is clamped to the wide limit and the shown one to the narrower usual limit, so a
// higher wish is remembered until a frame and canvas allow it. The background is made opaque
// whatever alpha it comes with. Laying out the poses comes last, as it needs the size and the
// zoom.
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
    // At least 1 by 1, because panBy() divides by this size.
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

// Expects a level already within the range and leaves mWantedZoom alone, so that a level forced by
// a frame's size does not replace the chosen one. The poses are laid out again only when the level
// really changes.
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

// Has to run after any change of pan, frame size, zoom or canvas size, since the pan's limits
// depend on them all. The view's centre is the pan negated: a pan of (10, 0) centres the view at x
// = -10, which moves the picture to the right.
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
    // From canvas pixels to sheet pixels: on a canvas 800 wide that shows 200 sheet pixels, a drag
    // of 40 pans by 40 * 200 / 800 = 10.
    mPan.x += static_cast<float>(dx) * size.x / static_cast<float>(mSize.x);
    mPan.y += static_cast<float>(dy) * size.y / static_cast<float>(mSize.y);
    placeView();
    // placeView() notices only a pan that it had to clamp; a move within the limits is noticed
    // here.
    if (mPan != before)
        touch();
}

void Canvas::setZoomLevel(int zoomLevel)
{
    // Clamped to the present range, so a level asked for beyond it is not remembered.
    mWantedZoom = std::clamp(zoomLevel, scMinZoomLevel, getMaxZoomLevel());
    useZoom(mWantedZoom);
}

void Canvas::zoomByWheel(float delta)
{
    int zoomLevel = mZoomLevel;
    // One level per call, however large the delta. With a maximum of 8, level 5 gives min(5, 7) +
    // 1 = 6, and level 8 gives min(8, 7) + 1 = 8.
    if (delta > 0.f)
        zoomLevel = std::min(zoomLevel, getMaxZoomLevel() - 1) + 1;
    else if (delta < 0.f && zoomLevel > scMinZoomLevel)
        zoomLevel -= 1;
    mWantedZoom = zoomLevel;
    useZoom(zoomLevel);
}

void Canvas::fitZoom()
{
    // Noted before the reset, because placeView() compares against mPan and would find it already
    // zero.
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
    // Compared after clamping, so an opacity out of range that ends up at the held value is no
    // change.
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
        mLabelFont.load();
}

void Canvas::layoutPoses()
{
    mPoseGrid.layOut(mSize, mZoomLevel);
}

int Canvas::poseAt(int x, int y) const
{
    if (!mOptions.allPoses || !contains(x, y))
        return -1;
    return mPoseGrid.tileAt({x, y});
}

void Canvas::setBackground(sf::Color background)
{
    // Alpha is dropped before comparing: colours that differ only in alpha count as the same.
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
    // Set on the first call whether or not a frame is there, so a later sheet leaves the shown
    // frame as it is.
    mSheetGiven = true;
    // An empty source rectangle means that no frame has been shown yet. A sheet of 64 by 32 then
    // becomes one cell at (0, 0) of that size.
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
    // Stored before the clamp below, because getMaxZoomLevel() reads the frame's size. The pan is
    // placed again even at an unchanged zoom, as its limits depend on that size too.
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
        mLabelFont.load();
}

sf::Vector2f Canvas::getCellOrigin() const
{
    // Rounded down to a whole pixel: a cell 33 wide gives 16, not 16.5.
    return {std::floor(static_cast<float>(mFrame.source.width) * 0.5f),
            std::floor(static_cast<float>(mFrame.source.height) * 0.5f)};
}

void Canvas::setOverview(const SheetOverview* overview)
{
    // The revision is kept beside the pointer so that a change within the same overview is noticed
    // too, which takes another call here after the change. Null takes the overview away.
    const std::uint64_t revision = overview ? overview->revision() : 0;
    if (overview != mOverview || revision != mOverviewRevision)
        touch();
    mOverview = overview;
    mOverviewRevision = revision;
}

sf::Vector2f Canvas::shownTopLeft() const
{
    // Falls back to the centred place when the marks carry no aligned corner, even with the option
    // on.
    return mOptions.alignToPivot && mMarks.alignedTopLeft ? *mMarks.alignedTopLeft
                                                          : centredTopLeft(mFrame);
}

CanvasGeometry Canvas::pointerGeometry() const
{
    CanvasGeometry geometry;
    geometry.canvas = mSize;
    geometry.viewCentre = mView.getCenter();
    geometry.viewSize = mView.getSize();
    // With the overview or all poses shown there is no single frame under the pointer, so the
    // frame's fields keep their defaults.
    if (mOverview || mOptions.allPoses)
        return geometry;
    geometry.frameTopLeft = shownTopLeft();
    geometry.frameSize = mFrame.size;
    geometry.flipHorizontal = mOptions.flipHorizontal;
    geometry.flipVertical = mOptions.flipVertical;
    return geometry;
}

} // namespace quelvo
