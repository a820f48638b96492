/*
 * Feeds hand-made SFML events to a CanvasPointer and checks the action each one returns: a pan, a
 * stroke for the mark tool, a request to fit, and whether the event was taken. The pointer keeps
 * state between events, so their order matters: Control must go down before the button, and a
 * press decides what the following moves and the release mean. Time passes for it in calls of
 * step(), which lets the double-click test count exact steps instead of waiting. Most events are
 * sent with a canvas of 960 x 720, so an x of 960 or more stands for the panel beside it.
 */
#include "animator/view/CanvasPointer.hpp"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvo;

namespace
{

const sf::Vector2u scPointerCanvas(960, 720);

sf::Event button(sf::Event::EventType type, sf::Mouse::Button which, int x, int y)
{
    sf::Event event{};
    event.type = type;
    event.mouseButton.button = which;
    event.mouseButton.x = x;
    event.mouseButton.y = y;
    return event;
}

sf::Event moved(int x, int y)
{
    sf::Event event{};
    event.type = sf::Event::MouseMoved;
    event.mouseMove.x = x;
    event.mouseMove.y = y;
    return event;
}

sf::Event key(sf::Event::EventType type, sf::Keyboard::Key code, bool control)
{
    sf::Event event{};
    event.type = type;
    event.key.code = code;
    event.key.control = control;
    return event;
}

// A press, moves, a release: what the window sends for one drag.
struct Gesture
{
    const char* name;
    sf::Mouse::Button button;
    // Sent as a key press of its own before the button, because SFML's mouse button event carries
    // no modifier keys.
    bool control;
    sf::Vector2i from;
    // Each move pans by its distance from the position before it, so the moves add up to the last
    // point less `from`: (10, 0) and (20, -20) make (30, -20).
    std::vector<sf::Vector2i> path;
    // Applies to the press alone; the moves and the release are sent as not wanted by the UI.
    bool uiWants;
    // Zero also says that the press must not be taken, so a row that pans must not end where it
    // began.
    sf::Vector2i expectedPan;
};

} // namespace

TEST(CanvasPointer, MiddleOrControlLeftDragsPanByTheMovement)
{
    // Where the press lands decides the whole drag. A press at x 1000 is on the panel and starts
    // nothing, even though the next move comes onto the canvas, while one at x 950 goes on panning
    // out to 1100.
    for (const Gesture& g : std::vector<Gesture>{
             {"middle",
              sf::Mouse::Middle,
              false,
              {400, 300},
              {{410, 300}, {430, 280}},
              false,
              {30, -20}},
             {"left with Control",
              sf::Mouse::Left,
              true,
              {400, 300},
              {{380, 310}},
              false,
              {-20, 10}},
             {"plain left does not pan",
              sf::Mouse::Left,
              false,
              {400, 300},
              {{450, 300}},
              false,
              {0, 0}},
             {"right does not pan",
              sf::Mouse::Right,
              false,
              {400, 300},
              {{450, 300}},
              false,
              {0, 0}},
             {"a press on the panel starts nothing",
              sf::Mouse::Middle,
              false,
              {1000, 300},
              {{900, 300}},
              false,
              {0, 0}},
             {"nor one the UI wants",
              sf::Mouse::Middle,
              false,
              {400, 300},
              {{450, 300}},
              true,
              {0, 0}},
             {"a drag goes on over the panel",
              sf::Mouse::Middle,
              false,
              {950, 300},
              {{1100, 290}},
              false,
              {150, -10}},
         })
    {
        SCOPED_TRACE(g.name);
        // A new pointer for each row, so that no Control key or drag is carried over from the row
        // before.
        CanvasPointer pointer;
        if (g.control)
            pointer.handleEvent(key(sf::Event::KeyPressed, sf::Keyboard::LControl, true), false,
                                scPointerCanvas);
        const PointerAction pressed =
            pointer.handleEvent(button(sf::Event::MouseButtonPressed, g.button, g.from.x, g.from.y),
                                g.uiWants, scPointerCanvas);
        sf::Vector2i pan;
        for (const sf::Vector2i& to : g.path)
            pan += pointer.handleEvent(moved(to.x, to.y), false, scPointerCanvas).pan;
        EXPECT_EQ(pan, g.expectedPan);
        EXPECT_EQ(pressed.taken, g.expectedPan != sf::Vector2i());
        // A release is taken exactly when its press was, so whoever receives the events sees both
        // or neither.
        const PointerAction released = pointer.handleEvent(
            button(sf::Event::MouseButtonReleased, g.button, 0, 0), false, scPointerCanvas);
        EXPECT_EQ(released.taken, pressed.taken);
        EXPECT_FALSE(pointer.isDragging());
        // Every path ends far from (0, 0), so a drag still measuring from its last point would
        // show up here as a pan.
        EXPECT_EQ(pointer.handleEvent(moved(0, 0), false, scPointerCanvas).pan, sf::Vector2i())
            << "nothing pans after the release";
    }
}

TEST(CanvasPointer, ControlIsFollowedThroughItsKeys)
{
    CanvasPointer pointer;
    // The press and the release of the right Control key must cancel out; if the release were
    // missed, the plain left click below would be taken as the start of a pan.
    pointer.handleEvent(key(sf::Event::KeyPressed, sf::Keyboard::RControl, true), false,
                        scPointerCanvas);
    pointer.handleEvent(key(sf::Event::KeyReleased, sf::Keyboard::RControl, false), false,
                        scPointerCanvas);
    EXPECT_FALSE(pointer
                     .handleEvent(button(sf::Event::MouseButtonPressed, sf::Mouse::Left, 5, 5),
                                  false, scPointerCanvas)
                     .taken)
        << "released: a plain click";
    pointer.handleEvent(key(sf::Event::KeyPressed, sf::Keyboard::LControl, true), false,
                        scPointerCanvas);
    // No key release follows the press of the left Control key, so it is the loss of focus that
    // has to clear it.
    sf::Event lost{};
    lost.type = sf::Event::LostFocus;
    pointer.handleEvent(lost, false, scPointerCanvas);
    EXPECT_FALSE(pointer
                     .handleEvent(button(sf::Event::MouseButtonPressed, sf::Mouse::Left, 50, 50),
                                  false, scPointerCanvas)
                     .taken)
        << "the key may come up elsewhere while the focus is away";
}

TEST(CanvasPointer, TwoLeftPressesCloseInTimeAndPlaceFit)
{
    struct Case
    {
        const char* name;
        sf::Vector2i second;
        int steps;
        bool fit;
    };
    // The distance is judged on each axis by itself: (4, -4) fits although it is about 5.7 pixels
    // away, while 5 pixels straight across do not. The number of steps is inclusive, so exactly
    // scDoubleClickSteps still fits and one more does not.
    for (const Case& c : std::vector<Case>{
             {"at once, same place", {300, 200}, 0, true},
             {"a few pixels off", {304, 196}, 5, true},
             {"the last step allowed", {300, 200}, CanvasPointer::scDoubleClickSteps, true},
             {"too late", {300, 200}, CanvasPointer::scDoubleClickSteps + 1, false},
             {"too far", {305, 200}, 1, false},
             {"the second off the canvas", {300, 200 + 720}, 1, false},
         })
    {
        SCOPED_TRACE(c.name);
        CanvasPointer pointer;
        // One whole click. The action returned is that of the press, since a fit is reported there
        // and not on the release.
        const auto pressAt = [&](sf::Vector2i at)
        {
            const PointerAction action = pointer.handleEvent(
                button(sf::Event::MouseButtonPressed, sf::Mouse::Left, at.x, at.y), false,
                sf::Vector2u(960, 720));
            pointer.handleEvent(button(sf::Event::MouseButtonReleased, sf::Mouse::Left, at.x, at.y),
                                false, scPointerCanvas);
            return action;
        };
        EXPECT_FALSE(pressAt({300, 200}).fit);
        for (int i = 0; i < c.steps; ++i)
            pointer.step();
        const PointerAction second = pressAt(c.second);
        EXPECT_EQ(second.fit, c.fit);
        EXPECT_FALSE(second.taken) << "the clicks still reach the canvas";
        if (c.fit)
        {
            // A fit uses up both presses. This third one comes at the same place with no step in
            // between, and would fit again if the second press were kept as the start of a pair.
            EXPECT_FALSE(pressAt(c.second).fit) << "a third press starts a new pair";
        }
    }
}

TEST(CanvasPointer, WithAMarkToolOnAPlainLeftDragIsTheToolsAndDoesNotPan)
{
    struct Case
    {
        const char* name;
        sf::Mouse::Button button;
        bool control;
        sf::Vector2i from;
        // One stroke for each of the four events sent below: the press, two moves and the release.
        // The check indexes this list by event, so a row needs all four.
        std::vector<ToolStroke> strokes;
        // The two moves go from (400, 300) to (420, 305) and on to (450, 310), which makes (50,
        // 10). The release at (455, 312) adds nothing to it.
        sf::Vector2i pan;
    };
    const ToolStroke press = ToolStroke::Press;
    const ToolStroke move = ToolStroke::Move;
    const ToolStroke release = ToolStroke::Release;
    const ToolStroke none = ToolStroke::None;
    for (const Case& c : std::vector<Case>{
             {"plain left", sf::Mouse::Left, false, {400, 300}, {press, move, move, release}, {}},
             {"Control and left still pans",
              sf::Mouse::Left,
              true,
              {400, 300},
              {none, none, none, none},
              {50, 10}},
             {"middle still pans",
              sf::Mouse::Middle,
              false,
              {400, 300},
              {none, none, none, none},
              {50, 10}},
             {"off the canvas nothing",
              sf::Mouse::Left,
              false,
              {1000, 300},
              {none, none, none, none},
              {}},
         })
    {
        SCOPED_TRACE(c.name);
        CanvasPointer pointer;
        // Must come before the press, as the press settles whether the drag belongs to the tool or
        // to panning.
        pointer.setToolOn(true);
        if (c.control)
            pointer.handleEvent(key(sf::Event::KeyPressed, sf::Keyboard::LControl, true), false,
                                scPointerCanvas);
        std::vector<PointerAction> actions;
        actions.push_back(
            pointer.handleEvent(button(sf::Event::MouseButtonPressed, c.button, c.from.x, c.from.y),
                                false, scPointerCanvas));
        actions.push_back(pointer.handleEvent(moved(420, 305), false, scPointerCanvas));
        // The tool is turned off mid-drag: the drag ends as it began.
        pointer.setToolOn(false);
        actions.push_back(pointer.handleEvent(moved(450, 310), false, scPointerCanvas));
        actions.push_back(pointer.handleEvent(
            button(sf::Event::MouseButtonReleased, c.button, 455, 312), false, scPointerCanvas));
        sf::Vector2i pan;
        for (std::size_t i = 0; i < actions.size(); ++i)
        {
            EXPECT_EQ(actions[i].tool, c.strokes[i]) << i;
            pan += actions[i].pan;
        }
        EXPECT_EQ(pan, c.pan);
        if (c.strokes.front() == press)
        {
            // Tool strokes carry the pointer's own window position, not a distance as a pan does.
            // The release brings its own point too, so a tool can end at (455, 312) without a move
            // there.
            EXPECT_EQ(actions[0].at, c.from);
            EXPECT_EQ(actions[2].at, sf::Vector2i(450, 310));
            EXPECT_EQ(actions[3].at, sf::Vector2i(455, 312));
            for (const PointerAction& action : actions)
                EXPECT_TRUE(action.taken) << "the canvas's click is the tool's";
        }
    }
}

// Two presses at one place with no step between them would fit if the tool were off, so the tool's
// own clicks must not be remembered as halves of a pair.
TEST(CanvasPointer, ToolPressesMakeNoDoubleClick)
{
    CanvasPointer pointer;
    pointer.setToolOn(true);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(
            pointer
                .handleEvent(button(sf::Event::MouseButtonPressed, sf::Mouse::Left, 300, 200),
                             false, scPointerCanvas)
                .fit);
        pointer.handleEvent(button(sf::Event::MouseButtonReleased, sf::Mouse::Left, 300, 200),
                            false, scPointerCanvas);
    }
}
