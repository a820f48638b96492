/*
 * Passes window events and steps on to the attached objects and destroys them before the window
 * and settings. The objects sit in an unordered_map keyed by type, so they must not rely on being
 * called in a particular order. None of these calls may attach an object, since changing the map
 * would invalidate the running loop.
 */
#include "framework/Context.hpp"

namespace quelvo
{

void ContextObject::handleEvent(const sf::Event&) {}

void ContextObject::preUpdate(const sf::Time&) {}

void ContextObject::postUpdate(const sf::Time&) {}

bool ContextObject::wantsSteps() const
{
    return false;
}

void ContextObject::quietStep(const sf::Time&) {}

Context::Context(const std::string& configPath) : config(configPath), window()
{
    // config is declared before notes, so its load note is ready by now.
    if (!config.loadNote().empty())
        notes.push_back(config.loadNote());
}

Context::~Context()
{
    // The objects may still use the window and the settings in their
    // destructors, so they go before either.
    for (auto& entry : mObjects)
        entry.second.reset();
    mObjects.clear();
}

void Context::handleEvent(const sf::Event& event)
{
    for (auto& entry : mObjects)
        entry.second->handleEvent(event);
}

void Context::preUpdate(const sf::Time& dt)
{
    for (auto& entry : mObjects)
        entry.second->preUpdate(dt);
}

void Context::postUpdate(const sf::Time& dt)
{
    for (auto& entry : mObjects)
        entry.second->postUpdate(dt);
}

bool Context::wantsSteps() const
{
    // One object that wants full steps is enough, so the search stops there.
    for (const auto& entry : mObjects)
    {
        if (entry.second->wantsSteps())
            return true;
    }
    return false;
}

void Context::quietStep(const sf::Time& dt)
{
    for (auto& entry : mObjects)
        entry.second->quietStep(dt);
}

} // namespace quelvo
