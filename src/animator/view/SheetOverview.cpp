/*
 * Draws a sheet over the canvas with its cells, the pose's cells and the current frame, and turns
 * pointer input into zooming, dragging or a picked cell. The setters store what to show and raise
 * mRevision when it differs, so a caller can compare counts. zoom() and origin() derive the
 * sheet's place from that state on demand, and drawOver() and cellAt() both go through them, so a
 * click lands on the cell seen there. handleEvent() carries a left press through moves to its
 * release in mPressed, mDragged, mPressedAt and mDraggedTo.
 */
#include "animator/view/SheetOverview.hpp"

#include "animator/view/FrameDrawing.hpp"
#include "animator/view/ViewGeometry.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace quelvo
{

namespace
{

constexpr int scMaxZoom = 16;
const sf::Color scGridColor(20, 20, 30, 190);
const sf::Color scPoseColor(255, 215, 0);
// The box of the current frame, at the canvas's top right.
sf::IntRect frameBoxOn(const sf::Vector2i& canvas)
{
    // Ten pixels in from the top and right edges: on a canvas 960 wide the box spans x 750 to 950.
    // Drawing and cellAt() both ask here, so the area that blocks clicks matches the box drawn.
    return {canvas.x - 210, 10, 200, 200};
}

// Floor division, for points left of or above the sheet.
int floorDiv(int a, int b)
{
    // Plain division rounds toward zero, which would put a point just left of the sheet into pixel
    // column 0. Here -1 over 3 gives -((1 + 2) / 3) = -1, and -4 over 3 gives -2. b must be
    // positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

SheetOverview::SheetOverview()
    : mFont(), mShown(false), mSheetSize(), mCells(), mPoseCells(), mChosenZoom(0), mScroll(),
      mRevision(0)
{
    mFont.load();
}

void SheetOverview::setShown(bool shown)
{
    if (shown != mShown)
        ++mRevision;
    mShown = shown;
}

void SheetOverview::show(const sf::Vector2u& sheetSize, std::vector<sf::IntRect> cells,
                         std::vector<int> poseCells)
{
    if (sheetSize == mSheetSize && cells == mCells && poseCells == mPoseCells)
        return;
    // Another sheet starts again at the fitting zoom, unscrolled.
    if (sheetSize != mSheetSize)
    {
        mChosenZoom = 0;
        mScroll = {};
    }
    // New cells or another pose on a sheet of the same size leave zoom and scroll as they are, so
    // the view stays put while a pose is edited.
    mSheetSize = sheetSize;
    mCells = std::move(cells);
    mPoseCells = std::move(poseCells);
    ++mRevision;
}

void SheetOverview::showFrame(const FrameRect& frame)
{
    if (frame == mFrame)
        return;
    mFrame = frame;
    ++mRevision;
}

void SheetOverview::setCanvasSize(const sf::Vector2u& size)
{
    const sf::Vector2i canvas(static_cast<int>(size.x), static_cast<int>(size.y));
    if (canvas == mCanvasSize)
        return;
    mCanvasSize = canvas;
    ++mRevision;
}

int SheetOverview::zoom() const
{
    // 0 means no zoom was chosen; the fit is then worked out anew from the current sizes, so it
    // follows a resize.
    if (mChosenZoom > 0)
        return mChosenZoom;
    if (mSheetSize.x == 0 || mSheetSize.y == 0)
        return 1;
    // Whole-number division: a 256 x 128 sheet on 960 x 720 gives min(3, 5) = 3. A sheet larger
    // than the canvas gives 0, which the clamp lifts to 1.
    const int fit = std::min(mCanvasSize.x / static_cast<int>(mSheetSize.x),
                             mCanvasSize.y / static_cast<int>(mSheetSize.y));
    return std::clamp(fit, 1, scMaxZoom);
}

void SheetOverview::zoomByWheel(float delta)
{
    const int before = zoom();
    const int after = std::clamp(before + (delta > 0.f ? 1 : delta < 0.f ? -1 : 0), 1, scMaxZoom);
    // Stored even when the step changed nothing, as at either end of the range: from here on the
    // zoom no longer follows the canvas size. The picture is the same then, so the revision stays.
    mChosenZoom = after;
    if (after != before)
        ++mRevision;
}

void SheetOverview::dragBy(const sf::Vector2i& delta)
{
    if (delta == sf::Vector2i())
        return;
    mScroll += delta;
    ++mRevision;
}

// A press that was taken owns the moves and the left release after it, wherever the pointer goes,
// so a drag may leave the canvas.
SheetOverview::Handled SheetOverview::handleEvent(const sf::Event& event, bool uiWants)
{
    Handled handled;
    if (!mShown)
        return handled;
    const auto onCanvas = [this](int x, int y)
    { return x >= 0 && x < mCanvasSize.x && y >= 0 && y < mCanvasSize.y; };
    switch (event.type)
    {
    case sf::Event::MouseWheelScrolled:
        handled.taken = onCanvas(event.mouseWheelScroll.x, event.mouseWheelScroll.y);
        if (handled.taken)
            zoomByWheel(event.mouseWheelScroll.delta);
        break;
    case sf::Event::MouseButtonPressed:
        handled.taken = event.mouseButton.button == sf::Mouse::Left && !uiWants &&
                        onCanvas(event.mouseButton.x, event.mouseButton.y);
        if (handled.taken)
        {
            mPressed = true;
            mDragged = false;
            mPressedAt = mDraggedTo = {event.mouseButton.x, event.mouseButton.y};
        }
        break;
    case sf::Event::MouseMoved:
        handled.taken = dragTo({event.mouseMove.x, event.mouseMove.y});
        break;
    case sf::Event::MouseButtonReleased:
        handled.taken = mPressed && event.mouseButton.button == sf::Mouse::Left;
        // Looks up the pressed point, not the release point, since the pointer may have wobbled in
        // between. The result can be -1, which is still a click, unlike an empty optional.
        if (handled.taken && !mDragged)
            handled.click = cellAt(mPressedAt);
        if (handled.taken)
            mPressed = false;
        break;
    default:
        break;
    }
    return handled;
}

bool SheetOverview::dragTo(const sf::Vector2i& point)
{
    if (!mPressed)
        return false;
    // A few pixels of wobble is still a click.
    const sf::Vector2i moved = point - mPressedAt;
    // Once a drag, it stays one even if the pointer comes back. After a press at (100, 100), a
    // move to (103, 100) is still a click; one to (105, 100) starts the drag and scrolls by (5,
    // 0), for mDraggedTo has waited at the press, so the sheet does not lag behind the pointer.
    mDragged = mDragged || std::abs(moved.x) > 3 || std::abs(moved.y) > 3;
    if (mDragged)
    {
        dragBy(point - mDraggedTo);
        mDraggedTo = point;
    }
    return true;
}

sf::Vector2i SheetOverview::origin() const
{
    const int z = zoom();
    const int width = static_cast<int>(mSheetSize.x) * z;
    const int height = static_cast<int>(mSheetSize.y) * z;
    // Per axis, a smaller sheet is centred and a larger one starts at the canvas edge, before
    // scrolling. A 256 x 128 sheet at zoom 3 covers 768 x 384, so on 960 x 720 it starts at (96,
    // 168).
    return sf::Vector2i(std::max(0, (mCanvasSize.x - width) / 2),
                        std::max(0, (mCanvasSize.y - height) / 2)) +
           mScroll;
}

int SheetOverview::cellAt(const sf::Vector2i& point) const
{
    // The frame box covers what lies under it.
    if (frameBoxOn(mCanvasSize).contains(point))
        return -1;
    const int z = zoom();
    const sf::Vector2i at = point - origin();
    // With the sheet at (96, 168) and zoom 3, point (100, 170) is pixel (1, 0), while (95, 168) is
    // (-1, 0), off the sheet. Where cells overlap, the lowest number wins.
    const sf::Vector2i pixel(floorDiv(at.x, z), floorDiv(at.y, z));
    for (std::size_t i = 0; i < mCells.size(); ++i)
    {
        if (mCells[i].contains(pixel))
            return static_cast<int>(i);
    }
    return -1;
}

void SheetOverview::drawOver(sf::RenderTarget& target, sf::RenderStates states,
                             const SheetTexture& sheet) const
{
    const auto z = static_cast<float>(zoom());
    const sf::Vector2f at(origin());
    const sf::Vector2u size = sheet.getSize();
    sf::RenderStates whole = states;
    // Translating before scaling keeps the offset in canvas pixels: sheet pixel p lands at at + p
    // * z, the same sum onCanvas makes for the cells.
    whole.transform.translate(at).scale(z, z);
    sheet.draw(target, whole, {0, 0, static_cast<int>(size.x), static_cast<int>(size.y)});

    const auto onCanvas = [&](const sf::IntRect& cell)
    {
        return sf::FloatRect(
            at.x + static_cast<float>(cell.left) * z, at.y + static_cast<float>(cell.top) * z,
            static_cast<float>(cell.width) * z, static_cast<float>(cell.height) * z);
    };

    sf::VertexArray lines(sf::Lines);
    for (const sf::IntRect& cell : mCells)
    {
        const sf::FloatRect r = onCanvas(cell);
        const sf::Vector2f corners[] = {{r.left, r.top},
                                        {r.left + r.width, r.top},
                                        {r.left + r.width, r.top + r.height},
                                        {r.left, r.top + r.height}};
        for (int k = 0; k < 4; ++k)
        {
            lines.append(sf::Vertex(corners[k], scGridColor));
            lines.append(sf::Vertex(corners[(k + 1) % 4], scGridColor));
        }
    }
    target.draw(lines, states);

    // The pose's cells, each outlined once, with the places it takes in play order.
    std::map<int, std::string> order;
    for (std::size_t i = 0; i < mPoseCells.size(); ++i)
    {
        std::string& places = order[mPoseCells[i]];
        // A pose of cells 3, 5, 3 gives "0,2" for cell 3 and "1" for cell 5.
        places += (places.empty() ? "" : ",") + std::to_string(i);
    }
    for (const auto& [cell, places] : order)
    {
        // A pose may name a cell the current sheet does not have; it is passed over rather than
        // indexed.
        if (cell < 0 || static_cast<std::size_t>(cell) >= mCells.size())
            continue;
        const sf::FloatRect r = onCanvas(mCells[static_cast<std::size_t>(cell)]);
        // An outline grows outward from its shape. Inset by 1 and 2 thick, it covers one pixel on
        // either side of the cell's edge; the minimum of 1 keeps tiny cells from getting a size of
        // zero or less.
        sf::RectangleShape outline({std::max(1.f, r.width - 2.f), std::max(1.f, r.height - 2.f)});
        outline.setPosition(r.left + 1.f, r.top + 1.f);
        outline.setFillColor(sf::Color::Transparent);
        outline.setOutlineColor(scPoseColor);
        outline.setOutlineThickness(2.f);
        target.draw(outline, states);
    }

    // Comes before the font check, so the box shows even when the labels cannot.
    drawFrameBox(target, states, sheet);
    if (!mFont.loaded())
        return;
    sf::Text text("", mFont.font(), 11);
    text.setOutlineColor(sf::Color::Black);
    text.setOutlineThickness(1.f);
    for (std::size_t i = 0; i < mCells.size(); ++i)
    {
        const sf::FloatRect r = onCanvas(mCells[i]);
        // Numbers would cover cells drawn smaller than they are.
        if (r.width < 20.f || r.height < 16.f || r.left > static_cast<float>(mCanvasSize.x) ||
            r.top > static_cast<float>(mCanvasSize.y) || r.left + r.width < 0.f ||
            r.top + r.height < 0.f)
            continue;
        text.setString(std::to_string(i));
        text.setFillColor(sf::Color::White);
        text.setPosition(r.left + 3.f, r.top + 2.f);
        target.draw(text, states);
        const auto placed = order.find(static_cast<int>(i));
        if (placed != order.end())
        {
            text.setString(placed->second);
            text.setFillColor(scPoseColor);
            // 16 up from the bottom edge matches the least height let through above, so the text
            // never starts above its cell.
            text.setPosition(r.left + 3.f, r.top + r.height - 16.f);
            target.draw(text, states);
        }
    }
}

void SheetOverview::drawFrameBox(sf::RenderTarget& target, sf::RenderStates states,
                                 const SheetTexture& sheet) const
{
    const sf::IntRect frameBox = frameBoxOn(mCanvasSize);
    const auto boxSide = static_cast<float>(frameBox.width);
    const sf::Vector2f centre(static_cast<float>(frameBox.left) + boxSide / 2.f,
                              static_cast<float>(frameBox.top) + boxSide / 2.f);
    sf::RectangleShape box({boxSide, boxSide});
    box.setOrigin(boxSide / 2.f, boxSide / 2.f);
    box.setPosition(centre);
    box.setFillColor(sf::Color(40, 40, 50, 230));
    box.setOutlineColor(scPoseColor);
    box.setOutlineThickness(1.f);
    target.draw(box, states);
    const sf::Vector2i whole = mFrame.size;
    if (whole.x <= 0 || whole.y <= 0)
        return;
    // The whole frame inside the box, drawn as the canvas draws it: a frame
    // larger than the box shrinks rather than covering the sheet around it.
    const float scale = fitScaleInSquare(whole, static_cast<int>(boxSide) - 8);
    FramePlacement placement;
    placement.scale = scale;
    // Floored so that a frame of odd size does not start on half a pixel.
    placement.topLeft = {std::floor(centre.x - static_cast<float>(whole.x) * scale / 2.f),
                         std::floor(centre.y - static_cast<float>(whole.y) * scale / 2.f)};
    drawSheetFrame(target, states, sheet, mFrame, placement);
}

} // namespace quelvo
