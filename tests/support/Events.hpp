/*
 * Builds SFML events by hand: plain() sets the type, and the other helpers fill the union member
 * that belongs to it.
 */
#pragma once

#include <SFML/Window/Event.hpp>

namespace quelvo::test
{

// Window events as the window would deliver them, for tests that feed the UI
// binding or its input queue directly.

inline sf::Event plain(sf::Event::EventType type)
{
    sf::Event event{};
    // The type tells a reader which union member holds data, so it has to match the member filled
    // afterwards.
    event.type = type;
    return event;
}

inline sf::Event mouseMoved(int x, int y)
{
    sf::Event event = plain(sf::Event::MouseMoved);
    event.mouseMove = {x, y};
    return event;
}

// `type` has to be a button press or release, the events that carry `mouseButton`.
inline sf::Event mouseButton(sf::Event::EventType type, sf::Mouse::Button button, int x, int y)
{
    sf::Event event = plain(type);
    event.mouseButton = {button, x, y};
    return event;
}

inline sf::Event wheel(sf::Mouse::Wheel which, float delta, int x = 0, int y = 0)
{
    sf::Event event = plain(sf::Event::MouseWheelScrolled);
    event.mouseWheelScroll = {which, delta, x, y};
    return event;
}

// `type` has to be a key press or release.
inline sf::Event key(sf::Event::EventType type, sf::Keyboard::Key code, bool control = false)
{
    sf::Event event = plain(type);
    event.key.code = code;
    event.key.control = control;
    return event;
}

inline sf::Event text(sf::Uint32 unicode)
{
    sf::Event event = plain(sf::Event::TextEntered);
    event.text.unicode = unicode;
    return event;
}

} // namespace quelvo::test
