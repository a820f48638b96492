/*
 * Turns window events into pan, fit and mark tool actions. handleEvent follows Control and passes
 * mouse events to press, move and release; step must run once per fixed step, as it alone ages the
 * first click of a pair. mDragButton holds the one drag there can be, from the press that starts
 * it to the release of the same button, and mToolDrag tells which kind it is.
 */
#include "animator/view/CanvasPointer.hpp"

#include <SFML/Window/Event.hpp>

#include <cstdlib>
#include <utility>

namespace quelvo
{

namespace
{

bool isControl(sf::Keyboard::Key key)
{
    return key == sf::Keyboard::LControl || key == sf::Keyboard::RControl;
}

} // namespace

PointerAction CanvasPointer::handleEvent(const sf::Event& event, bool uiWants,
                                         const sf::Vector2u& canvasSize)
{
    switch (event.type)
    {
    case sf::Event::KeyPressed:
        // The key's own flag says whether Control is down along with it.
        mControl = event.key.control || isControl(event.key.code);
        return {};
    case sf::Event::KeyReleased:
        // The release of a Control key counts as Control up, whatever the event's flag says.
        mControl = event.key.control && !isControl(event.key.code);
        return {};
    case sf::Event::LostFocus:
        // A key let go while another window has the focus may send no release here, and Control
        // would seem held.
        mControl = false;
        return {};
    case sf::Event::MouseButtonPressed:
    {
        const sf::Vector2i at(event.mouseButton.x, event.mouseButton.y);
        const bool onCanvas = at.x >= 0 && at.y >= 0 && at.x < static_cast<int>(canvasSize.x) &&
                              at.y < static_cast<int>(canvasSize.y);
        return press(static_cast<int>(event.mouseButton.button), at, !uiWants && onCanvas);
    }
    case sf::Event::MouseMoved:
        return move({event.mouseMove.x, event.mouseMove.y});
    case sf::Event::MouseButtonReleased:
        return release(static_cast<int>(event.mouseButton.button),
                       {event.mouseButton.x, event.mouseButton.y});
    default:
        return {};
    }
}

void CanvasPointer::step()
{
    // After 30 steps a second press still pairs; the 31st drops the first one.
    if (mSinceClick >= 0 && ++mSinceClick > scDoubleClickSteps)
        mSinceClick = -1;
}

PointerAction CanvasPointer::press(int button, const sf::Vector2i& at, bool allowed)
{
    PointerAction action;
    if (!allowed || mDragButton >= 0)
        return action;
    const bool left = button == static_cast<int>(sf::Mouse::Left);
    // With Control held the press falls through to the pan below, so the view can be moved while a
    // tool is on.
    if (left && mToolOn && !mControl)
    {
        mDragButton = button;
        mToolDrag = true;
        mSinceClick = -1;
        action.tool = ToolStroke::Press;
        action.at = at;
        action.taken = true;
        return action;
    }
    if (button == static_cast<int>(sf::Mouse::Middle) || (left && mControl))
    {
        mDragButton = button;
        mLast = at;
        mSinceClick = -1;
        action.taken = true;
        return action;
    }
    if (!left)
        return action;
    // Each axis is measured on its own: presses at (10, 10) and (14, 6) pair, (10, 10) and (15,
    // 10) do not.
    const bool near = std::abs(at.x - mClickAt.x) <= scDoubleClickDistance &&
                      std::abs(at.y - mClickAt.y) <= scDoubleClickDistance;
    if (mSinceClick >= 0 && near)
    {
        // The second press ends the pair: a third starts a new one.
        mSinceClick = -1;
        action.fit = true;
        return action;
    }
    // No earlier press is waiting, or it was too far off, so this one becomes the first of a pair.
    mSinceClick = 0;
    mClickAt = at;
    return action;
}

PointerAction CanvasPointer::move(const sf::Vector2i& at)
{
    PointerAction action;
    if (mDragButton < 0)
        return action;
    action.taken = true;
    if (mToolDrag)
    {
        action.tool = ToolStroke::Move;
        action.at = at;
        return action;
    }
    // Measured from the last position, so the parts add up to the whole drag: x going 100, 103,
    // 108 pans by 3, then 5.
    action.pan = at - mLast;
    mLast = at;
    return action;
}

PointerAction CanvasPointer::release(int button, const sf::Vector2i& at)
{
    PointerAction action;
    // Without a drag mDragButton is -1, which matches no button, so a stray release does nothing.
    if (button != mDragButton)
        return action;
    mDragButton = -1;
    action.taken = true;
    // The flag is cleared along with the drag, or the next pan would be reported as tool strokes.
    if (std::exchange(mToolDrag, false))
    {
        action.tool = ToolStroke::Release;
        action.at = at;
    }
    return action;
}

} // namespace quelvo
