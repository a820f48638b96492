/*
 * Checks how window events are turned into per-frame input, so that a UI which samples its input
 * once per frame misses no short tap or click. Events go in through push, and takeFrame applies as
 * many as fit into one frame and leaves the rest waiting in order. Most of the rules are written
 * as tables of steps: the events, the pointer position polled from the window, and the frame
 * expected, which describe turns into one line of text.
 */
#include "framework/ImGuiInputQueue.hpp"
#include "support/Events.hpp"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using quelvo::ImGuiInputQueue;

namespace
{

using quelvo::test::plain;
using quelvo::test::text;
using quelvo::test::wheel;

// The control argument sets the modifier flag carried by the event itself, which is separate from
// LControl being held down.
sf::Event press(sf::Keyboard::Key code, bool control = false)
{
    return quelvo::test::key(sf::Event::KeyPressed, code, control);
}

sf::Event release(sf::Keyboard::Key code)
{
    return quelvo::test::key(sf::Event::KeyReleased, code);
}

sf::Event click(int x, int y, sf::Mouse::Button button = sf::Mouse::Left)
{
    return quelvo::test::mouseButton(sf::Event::MouseButtonPressed, button, x, y);
}

sf::Event unclick(int x, int y, sf::Mouse::Button button = sf::Mouse::Left)
{
    return quelvo::test::mouseButton(sf::Event::MouseButtonReleased, button, x, y);
}

sf::Event move(int x, int y)
{
    return quelvo::test::mouseMoved(x, y);
}

// Names the keys expected in the tables; another key shows as its number, so an unexpected one can
// still be recognised in a failure.
std::string keyName(int code)
{
    switch (code)
    {
    case sf::Keyboard::A:
        return "A";
    case sf::Keyboard::B:
        return "B";
    case sf::Keyboard::LControl:
        return "LControl";
    case sf::Keyboard::RShift:
        return "RShift";
    default:
        return std::to_string(code);
    }
}

/// One frame in a line: what is down, where the pointer is, what was turned and typed.
/// Parts that are empty or unknown are left out, so an idle frame is "".
std::string describe(const ImGuiInputQueue::Frame& frame)
{
    std::vector<std::string> parts;
    std::string list;
    // Keys are listed by code, not by the order of presses: A has a lower code than LControl, so
    // pressing LControl first still gives "keys=A,LControl".
    for (int i = 0; i < ImGuiInputQueue::scKeyCount; ++i)
        if (frame.keysDown[static_cast<std::size_t>(i)])
            list += (list.empty() ? "" : ",") + keyName(i);
    if (!list.empty())
        parts.push_back("keys=" + list);
    list.clear();
    for (int i = 0; i < ImGuiInputQueue::scButtonCount; ++i)
        if (frame.buttonsDown[static_cast<std::size_t>(i)])
            list += (list.empty() ? "" : ",") + std::to_string(i);
    if (!list.empty())
        parts.push_back("buttons=" + list);
    // An absent pointer gives no part at all, which keeps it apart from a pointer at 0,0.
    if (frame.pointer)
        parts.push_back("at=" + std::to_string(frame.pointer->x) + "," +
                        std::to_string(frame.pointer->y));
    if (frame.wheelX != 0.f || frame.wheelY != 0.f)
    {
        // A stream prints 0.5 and -3 in short form, where std::to_string would give 0.500000 and
        // -3.000000.
        std::ostringstream turned;
        turned << "wheel=" << frame.wheelX << "," << frame.wheelY;
        parts.push_back(turned.str());
    }
    // Each character becomes a single char, which is enough for the ASCII text used here.
    if (!frame.characters.empty())
        parts.push_back("text=" + std::string(frame.characters.begin(), frame.characters.end()));
    // The modifier flags are read from the frame itself and can be set with no modifier key in
    // keysDown, as when A is pressed with the control flag.
    if (frame.ctrl)
        parts.push_back("ctrl");
    if (frame.shift)
        parts.push_back("shift");
    if (frame.alt)
        parts.push_back("alt");
    if (frame.super)
        parts.push_back("super");
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : " ") + part;
    return line;
}

/// Events arriving before one frame, where the window says the pointer is when
/// that frame is taken, and what the frame must show.
struct Step
{
    std::vector<sf::Event> events;
    // Empty when the window gives no position; the pointer then stays where earlier input put it.
    std::optional<sf::Vector2i> polled;
    std::string expected;
};

// A run of consecutive frames. The name also becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct QueueCase
{
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the case.
void PrintTo(const QueueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImGuiInputQueueTest : public testing::TestWithParam<QueueCase>
{
};

TEST_P(ImGuiInputQueueTest, FramesShowTheInputInOrder)
{
    // One queue serves the whole case, so keys, buttons and pointer carry over from frame to
    // frame.
    ImGuiInputQueue queue;
    int index = 0;
    for (const Step& step : GetParam().steps)
    {
        SCOPED_TRACE("frame " + std::to_string(index++));
        for (const sf::Event& event : step.events)
            queue.push(event);
        // Events left waiting by one frame are taken up by the next, which is why many steps bring
        // no events and still expect a change.
        EXPECT_EQ(describe(queue.takeFrame(step.polled)), step.expected);
    }
    EXPECT_EQ(queue.waiting(), 0u) << "every event has been shown";
}

// Differs from every position used in the events, so a frame shows which source placed the
// pointer.
const sf::Vector2i scPolled(7, 7);

// A frame stops at an event that would change a key or button a second time or blur the order of
// the input. Press A, text a, release A therefore needs three frames: A down, A down with the
// text, then nothing. A click at 5,5 followed by a move to 9,9 shows 5,5 first, so the click is
// not seen in the wrong place. Wheel turns never wait and are summed: -1 and -2 give -3. Losing
// focus releases what is held and drops waiting presses, but lets text through.
INSTANTIATE_TEST_SUITE_P(
    Rules, ImGuiInputQueueTest,
    testing::Values(
        QueueCase{
            "KeyTapSpreadsOverTwoFrames",
            {{{press(sf::Keyboard::A), release(sf::Keyboard::A)}, {}, "keys=A"}, {{}, {}, ""}}},
        QueueCase{"ClickSpreadsOverTwoFrames",
                  {{{click(5, 5), unclick(5, 5)}, {}, "buttons=0 at=5,5"}, {{}, {}, "at=5,5"}}},
        QueueCase{"EachButtonChangesOncePerFrame",
                  {{{click(1, 1), click(1, 1, sf::Mouse::XButton2), unclick(1, 1)},
                    {},
                    "buttons=0,4 at=1,1"},
                   {{}, {}, "buttons=4 at=1,1"}}},
        QueueCase{"DifferentKeysChangeInOneFrame",
                  {{{press(sf::Keyboard::A), press(sf::Keyboard::B), release(sf::Keyboard::A)},
                    {},
                    "keys=A,B"},
                   {{}, {}, "keys=B"}}},
        QueueCase{"RepeatedPressIsNoChange",
                  {{{press(sf::Keyboard::A), press(sf::Keyboard::A), release(sf::Keyboard::A)},
                    {},
                    "keys=A"},
                   {{}, {}, ""}}},
        QueueCase{"MovesBeforeAClickLandTogether",
                  {{{move(1, 1), move(2, 2), click(3, 3)}, {}, "buttons=0 at=3,3"}}},
        QueueCase{"MoveAfterAClickWaits",
                  {{{move(1, 1), click(5, 5), move(9, 9)}, {}, "buttons=0 at=5,5"},
                   {{}, {}, "buttons=0 at=9,9"}}},
        QueueCase{"LeavingAfterAClickWaits",
                  {{{click(5, 5), plain(sf::Event::MouseLeft)}, {}, "buttons=0 at=5,5"},
                   {{}, {}, "buttons=0"}}},
        QueueCase{"TextAfterAKeyChangeWaits",
                  {{{press(sf::Keyboard::A), text('a'), release(sf::Keyboard::A)}, {}, "keys=A"},
                   {{}, {}, "keys=A text=a"},
                   {{}, {}, ""}}},
        QueueCase{"KeyChangeAfterTextWaits",
                  {{{text('a'), press(sf::Keyboard::B)}, {}, "text=a"}, {{}, {}, "keys=B"}}},
        QueueCase{"TextAfterAButtonChangeWaits",
                  {{{click(1, 1), text('x')}, {}, "buttons=0 at=1,1"},
                   {{}, {}, "buttons=0 at=1,1 text=x"}}},
        QueueCase{"TextKeepsItsOrder", {{{text('a'), text('b'), text('c')}, {}, "text=abc"}}},
        QueueCase{"ControlCharactersAreNoText",
                  {{{text('a'), text(8), text(9), text(31), text(127), text('b')}, {}, "text=ab"}}},
        QueueCase{"WheelTurnsAddUpAndAreHandedOverOnce",
                  {{{wheel(sf::Mouse::VerticalWheel, -1.f), wheel(sf::Mouse::VerticalWheel, -2.f),
                     wheel(sf::Mouse::HorizontalWheel, 0.5f)},
                    {},
                    "wheel=0.5,-3"},
                   {{}, {}, ""}}},
        QueueCase{"WheelNeverWaits",
                  {{{click(1, 1), wheel(sf::Mouse::VerticalWheel, 1.f), move(2, 2)},
                    {},
                    "buttons=0 at=1,1 wheel=0,1"},
                   {{}, {}, "buttons=0 at=2,2"}}},
        QueueCase{"ModifierCarriedByAKeyEventCountsForItsFrame",
                  {{{press(sf::Keyboard::A, true)}, {}, "keys=A ctrl"}, {{}, {}, "keys=A"}}},
        QueueCase{"EventModifierIsHandedOverOnceWhileItsKeyIsDown",
                  {{{press(sf::Keyboard::LControl), press(sf::Keyboard::A, true)},
                    {},
                    "keys=A,LControl ctrl"},
                   {{release(sf::Keyboard::LControl)}, {}, "keys=A"}}},
        QueueCase{"ModifierKeyCountsWhileDown",
                  {{{press(sf::Keyboard::RShift)}, {}, "keys=RShift shift"},
                   {{}, {}, "keys=RShift shift"},
                   {{release(sf::Keyboard::RShift)}, {}, ""}}},
        QueueCase{"LosingFocusReleasesEverythingAtOnce",
                  {{{press(sf::Keyboard::A), click(3, 3)}, {}, "keys=A buttons=0 at=3,3"},
                   {{plain(sf::Event::LostFocus)}, {}, "at=3,3"}}},
        QueueCase{"LosingFocusDropsWaitingPressesButKeepsText",
                  {{{press(sf::Keyboard::A), release(sf::Keyboard::A), press(sf::Keyboard::B),
                     text('a'), click(2, 2), plain(sf::Event::LostFocus)},
                    {},
                    "text=a"}}},
        QueueCase{"PolledPointerPlacesThePointerWhenNoEventDid",
                  {{{}, {}, ""},
                   {{}, scPolled, "at=7,7"},
                   {{}, {}, "at=7,7"},
                   {{move(1, 1)}, scPolled, "at=1,1"},
                   {{plain(sf::Event::MouseLeft)}, scPolled, ""},
                   {{}, scPolled, "at=7,7"}}},
        QueueCase{"PolledPointerDoesNotMoveAWaitingClick",
                  {{{click(5, 5), move(9, 9)}, scPolled, "buttons=0 at=5,5"},
                   {{}, scPolled, "buttons=0 at=9,9"}}},
        QueueCase{"EventsTheUiDoesNotUseAreIgnored",
                  {{{press(sf::Keyboard::Unknown), press(sf::Keyboard::KeyCount),
                     click(1, 1, sf::Mouse::ButtonCount), plain(sf::Event::GainedFocus),
                     plain(sf::Event::Resized), plain(sf::Event::MouseEntered)},
                    {},
                    ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImGuiInputQueueSingle, IgnoredEventsDoNotWait)
{
    ImGuiInputQueue queue;
    // Unknown and the two Count values are no real key or button, and character 13 is a control
    // character. Losing focus has nothing to release here. None of them may take up room in the
    // queue.
    for (const sf::Event& event : {press(sf::Keyboard::Unknown), press(sf::Keyboard::KeyCount),
                                   click(1, 1, sf::Mouse::ButtonCount), text(13),
                                   plain(sf::Event::LostFocus), plain(sf::Event::Closed)})
        queue.push(event);
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST(ImGuiInputQueueSingle, OverflowAppliesTheOldestEventsAtOnce)
{
    // A tap of B and a character, then a full queue of taps of A: the oldest
    // two are applied while they are pushed out, so no frame shows B down,
    // and the character still reaches the first frame.
    ImGuiInputQueue queue;
    queue.push(press(sf::Keyboard::B));
    queue.push(release(sf::Keyboard::B));
    queue.push(text('x'));
    // With an even scMaxQueued this adds exactly that many events, so together with the first
    // three the queue is three over its limit.
    for (std::size_t i = 0; i < ImGuiInputQueue::scMaxQueued / 2; ++i)
    {
        queue.push(press(sf::Keyboard::A));
        queue.push(release(sf::Keyboard::A));
    }
    EXPECT_EQ(queue.waiting(), ImGuiInputQueue::scMaxQueued);

    // A key press after text would normally wait for another frame, but x was already applied when
    // it left the queue, so the press of A can join it.
    EXPECT_EQ(describe(queue.takeFrame()), "keys=A text=x");
    EXPECT_EQ(describe(queue.takeFrame()), "");
    // The first frame took a press of A and the second its release. The next press had to wait,
    // since A had already changed in that frame.
    EXPECT_EQ(queue.waiting(), ImGuiInputQueue::scMaxQueued - 2);
}

} // namespace
