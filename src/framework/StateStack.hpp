#pragma once

#include "framework/State.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quelvo
{

/// The live states, bottom first. Push, Pop and Clear are queued and applied
/// together at the end of every update, never in between.
class StateStack
{
public:
    enum class Action
    {
        Push = 0,
        Pop = 1,
        Clear = 2
    };

    struct PendingChange
    {
        PendingChange(Action action, const std::string& stateName = "");

        Action action;
        std::string stateName;
    };

    using Factory = std::function<std::unique_ptr<State>(StateStack&, Context&)>;

    explicit StateStack(Context& context);

    /// Destroys the remaining states bottom first, without onStop; pending
    /// changes are discarded.
    ~StateStack();

    StateStack(const StateStack&) = delete;
    StateStack& operator=(const StateStack&) = delete;

    /// Registers (or replaces) the factory for `stateName`. Meant for static
    /// initialisation.
    template <typename T> static void registerState(const std::string& stateName)
    {
        getFactoryMap()[stateName] = [](StateStack& stack, Context& context)
        { return std::unique_ptr<State>(new T(stack, context)); };
    }

    /// Hands `event` to the states from the top down, until one returns false.
    void handleEvent(const sf::Event& event);

    /// Updates the states from the top down, until one returns false, then
    /// applies the queued changes. Requests made while they are applied are
    /// kept for the next update.
    void update(const sf::Time& dt);

    /// Draws every state, bottom first.
    void draw();

    /// How many of the coming steps may run as quiet steps: the fewest any
    /// state allows, and 0 while the stack is empty or a change waits.
    std::size_t quietSteps(const sf::Time& dt) const;

    /// Runs one quiet step of the states from the top down, until one
    /// returns false. Called only within the count quietSteps gave.
    void updateQuiet(const sf::Time& dt);

    /// Queues a Push of the state registered as `stateName`.
    void pushState(const std::string& stateName);

    /// Queues a Pop; a Pop on an empty stack does nothing.
    void popState();

    /// Queues a Clear.
    void clearStates();

    bool isEmpty() const;

    /// True when `state` is the top of the stack.
    bool isActive(State* state) const;

    /// Builds the state registered as `stateName`. Throws std::runtime_error
    /// naming the state when none is registered under that name.
    std::unique_ptr<State> createState(const std::string& stateName);

private:
    static std::map<std::string, Factory>& getFactoryMap();

    void applyPendingChanges();

    std::vector<std::unique_ptr<State>> mStack;
    std::vector<PendingChange> mPendingList;
    Context& mContext;
};

} // namespace quelvo
