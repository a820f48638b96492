#pragma once

#include "framework/FramePacer.hpp"
#include "framework/JsonFileWrapper.hpp"
#include "framework/LaunchRequest.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/NonCopyable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sf
{
class Event;
class Time;
} // namespace sf

namespace quelvo
{

/// A long-lived service that is not a screen: it sees every window event
/// before the states do and brackets every fixed step.
class ContextObject : private sf::NonCopyable
{
public:
    virtual ~ContextObject() = default;

    /// Called for every polled window event, before the states see it.
    virtual void handleEvent(const sf::Event& event);

    /// Called at the start of every fixed step, before the states update.
    virtual void preUpdate(const sf::Time& dt);

    /// Called at the end of every fixed step, after the stack's changes.
    virtual void postUpdate(const sf::Time& dt);

    /// True while the object needs full steps even without input (something
    /// of its own moves); the default, false, lets the loop run quiet steps.
    virtual bool wantsSteps() const;

    /// Called for every quiet step: a step without input, without the
    /// states' full update and without preUpdate and postUpdate.
    virtual void quietStep(const sf::Time& dt);
};

/// The services shared by the application and every state: the settings
/// document, the window, and the attached context objects.
///
/// Destruction runs context objects first, then the window, then the
/// settings document, which writes its file last.
class Context : private sf::NonCopyable
{
public:
    /// Loads the settings document from `configPath`; the window starts closed.
    explicit Context(const std::string& configPath);

    ~Context();

    /// Replaces the object of type T, if any, with a new one built from
    /// `args`. The old object is destroyed before the new one is constructed,
    /// so two objects of one type never exist at once. If the constructor
    /// throws, nothing is attached. Returns the new object.
    template <typename T, typename... Args> T& attach(Args&&... args)
    {
        mObjects.erase(std::type_index(typeid(T)));
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T& attached = *object;
        mObjects.emplace(std::type_index(typeid(T)), std::move(object));
        return attached;
    }

    /// Hands `event` to every attached object.
    void handleEvent(const sf::Event& event);

    /// Calls preUpdate on every attached object.
    void preUpdate(const sf::Time& dt);

    /// Calls postUpdate on every attached object.
    void postUpdate(const sf::Time& dt);

    /// True when any attached object wants full steps (see wantsSteps).
    bool wantsSteps() const;

    /// Calls quietStep on every attached object.
    void quietStep(const sf::Time& dt);

    JsonFileWrapper config;
    sf::RenderWindow window;
    /// What the command line asks the first screen to open; that screen takes
    /// it (leaving nothing) when it starts.
    std::optional<LaunchRequest> launch;
    /// Which loop iterations draw: parts whose picture changed ask it for a
    /// frame.
    FramePacer frames;
    /// Lines about the run itself that the window shows to the user: the
    /// settings files that could not be read and where they were kept.
    std::vector<std::string> notes;

private:
    std::unordered_map<std::type_index, std::unique_ptr<ContextObject>> mObjects;
};

} // namespace quelvo
