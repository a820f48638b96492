#pragma once

#include <SFML/System/Vector2.hpp>

namespace sf
{
class Event;
}

namespace quelvo
{

/// A step of a drag with the editor's mark tool.
enum class ToolStroke
{
    None,
    Press,
    Move,
    Release,
};

/// What the pointer asks of the canvas: pan by the last drag's movement,
/// recentre and fit after a double click, or a step of a mark tool's drag at
/// `at` (window pixels).
struct PointerAction
{
    sf::Vector2i pan;
    bool fit = false;
    ToolStroke tool = ToolStroke::None;
    sf::Vector2i at;
    /// The event was the canvas's: nothing else should act on it.
    bool taken = false;
};

/// The pointer's gestures on the canvas, without drawing: a drag with the
/// middle button, or the left one with Control held, pans; two plain left
/// presses close together in time and place recentre and fit. Time counts
/// fixed steps; Control is followed through the key events. While a mark
/// tool is on, a plain left press on the canvas is the tool's: it starts a
/// tool drag, which neither pans nor counts towards a double click.
class CanvasPointer
{
public:
    /// Whether plain left presses go to a mark tool from now on; a drag
    /// already started ends as it began.
    void setToolOn(bool on) { mToolOn = on; }

    /// The longest wait between the two presses of a double click, in steps
    /// (half a second), and how far apart they may be in pixels.
    static constexpr int scDoubleClickSteps = 30;
    static constexpr int scDoubleClickDistance = 4;

    /// The action of `event` on a canvas of `canvasSize` at the window's
    /// top-left; `uiWants` tells whether the UI takes the event. A press the
    /// UI wants, or one off the canvas, starts nothing; a drag once started
    /// follows the pointer anywhere until its button is released.
    PointerAction handleEvent(const sf::Event& event, bool uiWants, const sf::Vector2u& canvasSize);

    /// One fixed step has passed.
    void step();

    bool isDragging() const { return mDragButton >= 0; }

private:
    PointerAction press(int button, const sf::Vector2i& at, bool allowed);
    PointerAction move(const sf::Vector2i& at);
    PointerAction release(int button, const sf::Vector2i& at);

    bool mControl = false;
    bool mToolOn = false;
    int mDragButton = -1;
    // The drag under way is the mark tool's.
    bool mToolDrag = false;
    sf::Vector2i mLast;
    // Steps since the last plain left press on the canvas (-1: none), and
    // where it was.
    int mSinceClick = -1;
    sf::Vector2i mClickAt;
};

} // namespace quelvo
