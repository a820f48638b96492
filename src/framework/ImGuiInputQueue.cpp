/*
 * Turns window events into compact queued inputs and plays them back into key, button and pointer
 * state one frame at a time. push() filters and translates an event and queue() appends it;
 * takeFrame() calls drain(), which applies inputs from the front until one would hide an earlier
 * change, then copies the resulting state out. Losing focus bypasses the queue and clears the held
 * state directly. The members are shared without locking, so push() and takeFrame() must not run
 * at the same time.
 */
#include "framework/ImGuiInputQueue.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <utility>

namespace quelvo
{

namespace
{

// Each index returned is below scButtonCount, so drain() and apply() use it on their arrays
// without checking again.
std::optional<std::size_t> buttonIndex(sf::Mouse::Button button)
{
    switch (button)
    {
    case sf::Mouse::Left:
        return 0;
    case sf::Mouse::Right:
        return 1;
    case sf::Mouse::Middle:
        return 2;
    case sf::Mouse::XButton1:
        return 3;
    case sf::Mouse::XButton2:
        return 4;
    default:
        return std::nullopt;
    }
}

} // namespace

void ImGuiInputQueue::push(const sf::Event& event)
{
    Input input;
    switch (event.type)
    {
    case sf::Event::MouseMoved:
        input.kind = Input::Kind::Move;
        input.position = sf::Vector2i(event.mouseMove.x, event.mouseMove.y);
        break;
    case sf::Event::MouseLeft:
        input.kind = Input::Kind::Leave;
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
    {
        const std::optional<std::size_t> index = buttonIndex(event.mouseButton.button);
        if (!index)
            return;
        input.kind = Input::Kind::Button;
        input.index = *index;
        input.down = event.type == sf::Event::MouseButtonPressed;
        input.position = sf::Vector2i(event.mouseButton.x, event.mouseButton.y);
        break;
    }
    // SFML 2 reports a vertical turn as MouseWheelMoved too; that one falls to the default case,
    // so the turn is not counted twice.
    case sf::Event::MouseWheelScrolled:
        input.kind = Input::Kind::Wheel;
        if (event.mouseWheelScroll.wheel == sf::Mouse::HorizontalWheel)
            input.wheelX = event.mouseWheelScroll.delta;
        else
            input.wheelY = event.mouseWheelScroll.delta;
        break;
    case sf::Event::TextEntered:
        // Control characters arrive as key presses too; the UI handles those as keys.
        if (event.text.unicode < 32 || event.text.unicode == 127)
            return;
        input.kind = Input::Kind::Text;
        input.character = event.text.unicode;
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        // SFML's code for an unknown key is -1, which the cast below would turn into a huge index
        // into mKeyDown.
        if (event.key.code < 0 || event.key.code >= scKeyCount)
            return;
        input.kind = Input::Kind::Key;
        input.index = static_cast<std::size_t>(event.key.code);
        input.down = event.type == sf::Event::KeyPressed;
        input.control = event.key.control;
        input.shift = event.key.shift;
        input.alt = event.key.alt;
        input.system = event.key.system;
        break;
    case sf::Event::LostFocus:
        releaseAll();
        return;
    default:
        return;
    }
    queue(input);
}

ImGuiInputQueue::Frame ImGuiInputQueue::takeFrame(std::optional<sf::Vector2i> polledPointer)
{
    const bool placedByEvents = drain();
    // Leaving counts as placing, so a polled position cannot bring the pointer back in the frame
    // that shows it gone. With no poll and no event the last position stays.
    if (!placedByEvents && polledPointer)
        mPointer = polledPointer;

    Frame frame;
    frame.keysDown = mKeyDown;
    frame.buttonsDown = mButtonDown;
    frame.pointer = mPointer;
    frame.wheelX = std::exchange(mWheelX, 0.f);
    frame.wheelY = std::exchange(mWheelY, 0.f);
    frame.characters = std::exchange(mCharacters, {});
    const auto down = [this](sf::Keyboard::Key key)
    { return mKeyDown[static_cast<std::size_t>(key)]; };
    frame.ctrl = down(sf::Keyboard::LControl) || down(sf::Keyboard::RControl) || mEventCtrl;
    frame.shift = down(sf::Keyboard::LShift) || down(sf::Keyboard::RShift) || mEventShift;
    frame.alt = down(sf::Keyboard::LAlt) || down(sf::Keyboard::RAlt) || mEventAlt;
    frame.super = down(sf::Keyboard::LSystem) || down(sf::Keyboard::RSystem) || mEventSuper;
    // Cleared once read, so a modifier known only from a key event lasts one frame; one whose own
    // key is held stays on through mKeyDown.
    mEventCtrl = mEventShift = mEventAlt = mEventSuper = false;
    return frame;
}

void ImGuiInputQueue::queue(const Input& input)
{
    // With 1024 waiting, the front input is applied before the new one is appended, which keeps
    // the order and the size. This skips drain()'s limits, so a press and its release may cancel
    // out, but wheel turns and text still add up for the next frame.
    if (mQueue.size() >= scMaxQueued)
    {
        apply(mQueue.front());
        mQueue.pop_front();
    }
    mQueue.push_back(input);
}

void ImGuiInputQueue::releaseAll()
{
    // A press left in the queue would set its key down again after the reset below, with no
    // release to follow. Moves, wheel turns and text keep their places.
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(),
                                [](const Input& queued) {
                                    return queued.kind == Input::Kind::Key ||
                                           queued.kind == Input::Kind::Button;
                                }),
                 mQueue.end());
    mKeyDown.fill(false);
    mButtonDown.fill(false);
}

/// Applies the waiting events that fit into one frame; returns whether they
/// placed the pointer.
bool ImGuiInputQueue::drain()
{
    std::array<bool, scKeyCount> keyChanged{};
    std::array<bool, scButtonCount> buttonChanged{};
    bool anyKeyChanged = false;
    bool anyButtonChanged = false;
    bool textEntered = false;
    bool placed = false;
    while (!mQueue.empty())
    {
        const Input& input = mQueue.front();
        bool fits = true;
        switch (input.kind)
        {
        case Input::Kind::Key:
            // apply() has already updated mKeyDown for earlier inputs of this frame, so a repeated
            // press of a held key is no change and fits.
            if (mKeyDown[input.index] != input.down)
            {
                // For press A, text "a", release A, the first frame takes the press, the second
                // the text and the third the release. Storing a false result loses nothing,
                // because the loop then ends and the flags are local to this call.
                fits = !keyChanged[input.index] && !textEntered;
                keyChanged[input.index] = anyKeyChanged = fits;
            }
            break;
        case Input::Kind::Button:
            if (mButtonDown[input.index] != input.down)
            {
                fits = !buttonChanged[input.index];
                buttonChanged[input.index] = anyButtonChanged = fits;
            }
            placed = placed || fits;
            break;
        case Input::Kind::Move:
        case Input::Kind::Leave:
            // A click lands where it happened, not where the pointer went next.
            fits = !anyButtonChanged;
            placed = placed || fits;
            break;
        case Input::Kind::Wheel:
            break;
        case Input::Kind::Text:
            fits = !anyKeyChanged && !anyButtonChanged;
            textEntered = textEntered || fits;
            break;
        }
        // The input that does not fit stays at the front and is tried first next frame, where the
        // flags start cleared; nothing behind it may overtake it.
        if (!fits)
            break;
        apply(input);
        mQueue.pop_front();
    }
    return placed;
}

void ImGuiInputQueue::apply(const Input& input)
{
    switch (input.kind)
    {
    case Input::Kind::Key:
        mKeyDown[input.index] = input.down;
        mEventCtrl = mEventCtrl || input.control;
        mEventShift = mEventShift || input.shift;
        mEventAlt = mEventAlt || input.alt;
        mEventSuper = mEventSuper || input.system;
        break;
    case Input::Kind::Button:
        mButtonDown[input.index] = input.down;
        mPointer = input.position;
        break;
    case Input::Kind::Move:
        mPointer = input.position;
        break;
    case Input::Kind::Leave:
        mPointer.reset();
        break;
    case Input::Kind::Wheel:
        mWheelX += input.wheelX;
        mWheelY += input.wheelY;
        break;
    case Input::Kind::Text:
        mCharacters.push_back(input.character);
        break;
    }
}

} // namespace quelvo
