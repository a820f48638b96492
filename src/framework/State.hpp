#pragma once

#include <cstddef>
#include <string>

namespace sf
{
class Event;
class Time;
} // namespace sf

namespace quelvo
{

class Context;
class StateStack;

/// One screen of the program, created by name by the StateStack.
class State
{
public:
    State(StateStack& stack, Context& context);
    virtual ~State() = default;

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    /// Handles one window event; true passes it on to the state below. The
    /// default queues a Clear on Closed and passes nothing on.
    virtual bool handleEvent(const sf::Event& event);

    /// Advances one fixed step; true lets the state below update too.
    virtual bool update(const sf::Time& dt) = 0;

    /// Draws the state; every state on the stack draws, bottom first.
    virtual void draw() = 0;

    /// How many of the coming steps, from the next one on, may run as quiet
    /// steps (updateQuiet) while no input arrives: 0 when the next step
    /// needs a full update. The default is 0: a state that keeps nothing of
    /// the kind is always updated in full.
    virtual std::size_t quietSteps(const sf::Time& dt) const;

    /// Advances one fixed step in which no input arrived and no UI frame is
    /// open, changing what update would have changed in such a step; true
    /// lets the state below run its quiet step too. Called only within the
    /// count quietSteps gave.
    virtual bool updateQuiet(const sf::Time& dt);

    /// Called right after the state has been pushed.
    virtual void onStart() {}

    /// Called right before the state is popped or cleared.
    virtual void onStop() {}

    /// Called right before another state is pushed above this one.
    virtual void onObscure() {}

    /// Called when this state has become the top after a Pop.
    virtual void onReveal() {}

protected:
    /// Queues a Push of the state registered as `stateName`.
    void requestStackPush(std::string stateName);

    /// Queues a Pop.
    void requestStackPop();

    /// Queues a Clear.
    void requestStackClear();

    /// True when this state is the top of the stack.
    bool isActiveState() const;

    /// The shared services: settings document and window.
    Context& getContext() const;

private:
    StateStack* mStack;
    Context* mContext;
};

} // namespace quelvo
