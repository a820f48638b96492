#pragma once

#include <SFML/Config.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace sf
{
class Event;
}

namespace quelvo
{

/// SFML input waiting for the UI's frames, and the state each frame shows.
///
/// ImGui 1.86 reads key and button states once per frame, so a press and its
/// release arriving between two frames would cancel out. Instead every frame
/// takes the waiting events in order up to the first one that would change a
/// key or button a second time, move the pointer away from where a click
/// landed, or put text after a key or button change; the rest waits for the
/// following frames. Needs neither a window nor a UI context.
class ImGuiInputQueue
{
public:
    /// Keys are SFML key codes, 0 to scKeyCount - 1.
    static constexpr int scKeyCount = sf::Keyboard::KeyCount;
    /// Buttons in ImGui's numbering: left, right, middle, extra 1, extra 2.
    static constexpr int scButtonCount = 5;
    /// Beyond this many waiting events the caller has stopped taking frames;
    /// the oldest is then applied at once instead of piling up.
    static constexpr std::size_t scMaxQueued = 1024;

    /// What one frame shows.
    struct Frame
    {
        std::array<bool, scKeyCount> keysDown{};
        std::array<bool, scButtonCount> buttonsDown{};
        /// Empty once the pointer has left the window, until something places it again.
        std::optional<sf::Vector2i> pointer;
        float wheelX = 0.f;
        float wheelY = 0.f;
        /// Unicode code points typed, in order; control characters never appear.
        std::vector<sf::Uint32> characters;
        /// A modifier counts when one of its keys is down or a key event of
        /// the frame carried it (it may have been pressed in another window).
        bool ctrl = false;
        bool shift = false;
        bool alt = false;
        bool super = false;
    };

    /// Queues what `event` means for the UI: pointer moves and leaving, mouse
    /// buttons, wheels, printable text and keys. Unknown buttons, invalid key
    /// codes, control characters and every other kind of event are ignored.
    /// LostFocus releases every key and button at once and drops the waiting
    /// presses and releases, whose counterparts go to another window.
    void push(const sf::Event& event);

    /// Applies the waiting events that fit into one frame and returns what
    /// the frame shows. `polledPointer`, where the pointer is now when the
    /// caller can tell, places the pointer unless one of the frame's events
    /// did; it catches moves whose events never arrived. The frame's wheel
    /// turns, characters and event modifiers are handed over only once.
    Frame takeFrame(std::optional<sf::Vector2i> polledPointer = std::nullopt);

    /// Number of events waiting for a frame.
    std::size_t waiting() const { return mQueue.size(); }

private:
    struct Input
    {
        enum class Kind
        {
            Key,
            Button,
            Move,
            Leave,
            Wheel,
            Text
        };
        Kind kind = Kind::Move;
        std::size_t index = 0; ///< key code or button
        bool down = false;
        sf::Vector2i position; ///< Move and Button
        float wheelX = 0.f;
        float wheelY = 0.f;
        sf::Uint32 character = 0;
        bool control = false;
        bool shift = false;
        bool alt = false;
        bool system = false;
    };

    void queue(const Input& input);
    void releaseAll();
    bool drain();
    void apply(const Input& input);

    std::deque<Input> mQueue;
    // The state as the frames see it; events change it as they are applied.
    std::array<bool, scKeyCount> mKeyDown{};
    std::array<bool, scButtonCount> mButtonDown{};
    std::optional<sf::Vector2i> mPointer;
    // Applied but not yet handed to a frame.
    float mWheelX = 0.f;
    float mWheelY = 0.f;
    std::vector<sf::Uint32> mCharacters;
    bool mEventCtrl = false;
    bool mEventShift = false;
    bool mEventAlt = false;
    bool mEventSuper = false;
};

} // namespace quelvo
