/*
 * Keeps one countdown of frames still to draw: events and exposures raise it to at least their own
 * count, and frameDue() lowers it by one for each frame it grants.
 */
#include "framework/FramePacer.hpp"

#include <SFML/Window/Event.hpp>

#include <algorithm>

namespace quelvo
{

FramePacer::FramePacer() : mPending(1) {}

int FramePacer::framesFor(const sf::Event& event)
{
    switch (event.type)
    {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
    case sf::Event::TextEntered:
    case sf::Event::MouseWheelMoved:
    case sf::Event::MouseWheelScrolled:
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
    case sf::Event::MouseMoved:
    case sf::Event::MouseEntered:
    case sf::Event::MouseLeft:
        return scInputFrames;
    case sf::Event::Resized:
    case sf::Event::GainedFocus:
    case sf::Event::LostFocus:
        return scWindowFrames;
    default:
        return 0;
    }
}

void FramePacer::noteEvent(const sf::Event& event)
{
    requestFrames(framesFor(event));
}

void FramePacer::noteExposed()
{
    requestFrames(scWindowFrames);
}

void FramePacer::requestFrames(int count)
{
    // The larger count wins, not the sum: with 3 pending, a resize's 2 leaves 3, so a burst of
    // events builds no backlog.
    mPending = std::max(mPending, count);
}

bool FramePacer::frameDue(std::size_t steps)
{
    // An iteration without steps leaves the request pending.
    if (steps == 0 || mPending == 0)
        return false;
    --mPending;
    return true;
}

} // namespace quelvo
